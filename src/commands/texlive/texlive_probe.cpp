/*
 * Answers the questions detection has about a folder: whether a text mentions MiKTeX, what version
 * line a pdflatex program prints, and which engines are present. The version line costs a child
 * process, so RememberedVersions keeps it by program path and starts the program again when the
 * file's identity has changed.
 */
#include "commands/texlive/texlive_probe.h"

#include <array>

#include "platform/file_status.h"
#include "platform/path_join.h"
#include "platform/process_output.h"
#include "platform/unicode_lowercase.h"
#include "platform/utf8.h"

namespace lumeno::texlive {
namespace {

constexpr std::array<std::string_view, 4> kEngines = {"pdflatex", "xelatex", "lualatex", "latex"};

}  // namespace

bool mentions_miktex(std::string_view text) {
  return platform::lowercase_utf8(text).find("miktex") != std::string::npos;
}

bool is_miktex_path(std::string_view path) { return mentions_miktex(path); }

std::optional<std::string> pdflatex_version(const std::string& program) {
  platform::ProcessSpec spec;
  spec.program = program;
  spec.arguments = {"--version"};
  auto output = platform::run_to_end(spec, kVersionProbeLimit);
  if (!output || output->timed_out) return std::nullopt;
  const std::string& text = output->stdout_bytes;
  if (text.empty() || !platform::is_valid_utf8(text)) return std::nullopt;
  // Without a newline, find gives npos and the whole text is the line.
  std::string line = text.substr(0, text.find('\n'));
  if (line.ends_with('\r')) line.pop_back();
  return line;
}

std::optional<std::string> RememberedVersions::pdflatex_version(const std::string& program) {
  // Identified before the probe: if the file is replaced while the probe runs, the old identity is
  // stored and the next call probes again.
  const auto file = platform::file_version_at(program);
  if (!file) return texlive::pdflatex_version(program);
  {
    const std::lock_guard lock(mutex_);
    const auto found = probes_.find(program);
    if (found != probes_.end() && found->second.file == *file) return found->second.version;
  }
  // Probed outside the lock: two builds at once may both probe, never wait on each other.
  auto version = texlive::pdflatex_version(program);
  const std::lock_guard lock(mutex_);
  // A probe that gave nothing is remembered too, and a stale entry for the same path is
  // overwritten.
  probes_.insert_or_assign(program, Probe{*file, version});
  return version;
}

std::vector<std::string> list_engines(const std::string& bin_folder) {
  std::vector<std::string> engines;
  for (const auto engine : kEngines) {
    if (platform::is_program_file(platform::path_in_folder(bin_folder, engine))) engines.emplace_back(engine);
  }
  return engines;
}

}  // namespace lumeno::texlive
