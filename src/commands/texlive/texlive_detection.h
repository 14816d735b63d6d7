#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "lib/json.h"
#include "platform/environment.h"

namespace lumeno {

// One TeX Live installation, known by its bin folder.
struct TexLiveInfo {
  bool found = false;
  std::optional<std::string> path;   // the bin folder, in the form of the candidate
  std::vector<std::string> engines;  // of "pdflatex", "xelatex", "lualatex", "latex", in order
  std::optional<std::string> version;  // first line of `pdflatex --version`
};

void to_json(RecordJson& json, const TexLiveInfo& info);

// The first acceptable installation in the search order, or the not-found
// record. Scans the disk and runs the version probe anew on every call; a
// blocking operation, for callers that run inside their own task. Reads HOME
// and PATH from `environment`.
TexLiveInfo find_texlive(const platform::Environment& environment);

namespace texlive {
class RememberedVersions;
}

// find_texlive with the version probes taken from `versions` where the
// program file has not changed since it was last probed.
TexLiveInfo find_texlive(const platform::Environment& environment, texlive::RememberedVersions& versions);

// Every acceptable installation in the search order, each folder once (two
// spellings of one folder count as one, in the form met first). Blocking like
// find_texlive, and probes every distinct folder that holds pdflatex.
std::vector<TexLiveInfo> find_all_texlive(const platform::Environment& environment);

}  // namespace lumeno

namespace lumeno::texlive {

// The two searches over a given candidate list (texlive_candidates gives the
// real one): relative and empty candidates, MiKTeX folders and folders without
// a pdflatex program are passed over, and so is a folder whose pdflatex says it
// is MiKTeX.
// `probe` reads a pdflatex program's version line (pdflatex_version when empty).
using VersionProbe = std::function<std::optional<std::string>(const std::string& program)>;
TexLiveInfo first_texlive_installation(const std::vector<std::string>& candidates, const VersionProbe& probe = {});
std::vector<TexLiveInfo> all_texlive_installations(const std::vector<std::string>& candidates);

}  // namespace lumeno::texlive
