#include "commands/texlive/texlive_detection.h"

#include <set>

#include "commands/texlive/texlive_candidates.h"
#include "commands/texlive/texlive_probe.h"
#include "platform/file_status.h"
#include "platform/path_join.h"
#include "platform/real_path.h"
#include "platform/utf8.h"

namespace lumeno {

using texlive::is_miktex_path;
using texlive::list_engines;
using texlive::mentions_miktex;
using texlive::pdflatex_version;
using texlive::texlive_candidates;

namespace {

std::string pdflatex_in(const std::string& folder) {
  return platform::path_in_folder(folder, "pdflatex");
}

// The folder as the file system knows it: absolute, links resolved. Two
// spellings of one folder share it; the candidate itself when that fails.
std::string folder_key(const std::string& candidate) {
  const auto resolved = platform::real_path(candidate);
  if (!resolved) return candidate;
  return platform::to_valid_utf8(*resolved);
}

// A folder that holds a program named pdflatex: nothing else is worth a probe.
// An empty or relative candidate (an empty PATH piece, say) names a folder
// below whatever the current folder happens to be: a pdflatex found there
// would be some project's file, not an installation, and is never run.
bool may_hold_texlive(const std::string& candidate) {
  return candidate.starts_with('/') && !is_miktex_path(candidate) &&
         platform::is_program_file(pdflatex_in(candidate));
}

// The probe's verdict: nothing when the version line says MiKTeX.
std::optional<TexLiveInfo> probe_installation(const std::string& candidate, const texlive::VersionProbe& probe = {}) {
  const std::string program = pdflatex_in(candidate);
  auto version = probe ? probe(program) : pdflatex_version(program);
  if (version && mentions_miktex(*version)) return std::nullopt;
  return TexLiveInfo{
      .found = true, .path = candidate, .engines = list_engines(candidate), .version = version};
}

}  // namespace

void to_json(RecordJson& json, const TexLiveInfo& info) {
  json = RecordJson{{"found", info.found},
                    {"path", info.path},
                    {"engines", info.engines},
                    {"version", info.version}};
}

TexLiveInfo texlive::first_texlive_installation(const std::vector<std::string>& candidates,
                                                const VersionProbe& probe) {
  for (const auto& candidate : candidates) {
    if (!may_hold_texlive(candidate)) continue;
    if (auto info = probe_installation(candidate, probe)) return std::move(*info);
  }
  return TexLiveInfo{};
}

std::vector<TexLiveInfo> texlive::all_texlive_installations(
    const std::vector<std::string>& candidates) {
  std::set<std::string, std::less<>> keys;
  std::vector<TexLiveInfo> installations;
  for (const auto& candidate : candidates) {
    if (!may_hold_texlive(candidate)) continue;
    // The key stays taken even when the probe then rejects the folder: the
    // same folder under another spelling would be rejected again.
    if (!keys.insert(folder_key(candidate)).second) continue;
    if (auto info = probe_installation(candidate)) installations.push_back(std::move(*info));
  }
  return installations;
}

TexLiveInfo find_texlive(const platform::Environment& environment) {
  return texlive::first_texlive_installation(texlive_candidates(environment));
}

TexLiveInfo find_texlive(const platform::Environment& environment, texlive::RememberedVersions& versions) {
  return texlive::first_texlive_installation(
      texlive_candidates(environment), [&versions](const std::string& program) { return versions.pdflatex_version(program); });
}

std::vector<TexLiveInfo> find_all_texlive(const platform::Environment& environment) {
  return texlive::all_texlive_installations(texlive_candidates(environment));
}

}  // namespace lumeno
