#include "commands/synctex/find_synctex.h"

#include "commands/synctex/synctex_messages.h"
#include "commands/texlive/texlive_detection.h"
#include "commands/texlive/texlive_probe.h"
#include "platform/file_status.h"
#include "platform/path_join.h"

namespace lumeno::synctex {
namespace {

// The folder joined with "synctex": an empty folder text leaves the bare name,
// which names a file in the current folder. Started
// through a bare name, the program would be looked up in PATH instead, so a
// path without a "/" gets "./" to run the very file that was tested.
std::optional<std::string> synctex_in(const std::string& folder) {
  std::string path = platform::path_in_folder_or_bare(folder, "synctex");
  if (!platform::is_program_file(path)) return std::nullopt;
  if (path.find('/') == std::string::npos) path.insert(0, "./");
  return path;
}

}  // namespace

std::expected<std::string, std::string> find_synctex(const std::optional<std::string>& texlive_path,
                                                     const platform::Environment& environment) {
  if (texlive_path) {
    if (auto given = synctex_in(*texlive_path)) return std::move(*given);
  }
  const auto detected = find_texlive(environment);
  if (detected.path) {
    if (auto beside = synctex_in(*detected.path)) return std::move(*beside);
  }
  return std::unexpected(std::string(kSynctexNotFound));
}

}  // namespace lumeno::synctex
