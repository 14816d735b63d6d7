#include "commands/lsp/texlab_detection.h"

#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/user_dirs.h"
#include "platform/utf8.h"

namespace lumeno {
namespace {

std::vector<std::filesystem::path> candidates(const AppHandle& app) {
  std::vector<std::filesystem::path> found;
  if (auto config = app.app_config_dir()) found.push_back(*config / "bin" / kTexlabProgram);
  const std::string path = app.environment().get("PATH").value_or("");
  std::string_view rest = path;
  for (;;) {
    const auto colon = rest.find(':');
    const std::string_view entry = rest.substr(0, colon);
    // An empty or relative entry names a folder by the working folder, which
    // is nobody's choice of program; TeX Live detection skips them too.
    if (entry.starts_with('/')) found.push_back(std::filesystem::path(entry) / kTexlabProgram);
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  if (auto home = platform::home_dir(app.environment())) {
    found.push_back(*home / ".local" / "bin" / kTexlabProgram);
    found.push_back(*home / ".cargo" / "bin" / kTexlabProgram);
  }
  return found;
}

}  // namespace

std::expected<std::optional<std::string>, std::string> lsp_detect_texlab(AppHandle& app) {
  for (const auto& candidate : candidates(app)) {
    std::error_code error;
    if (std::filesystem::exists(candidate, error)) return platform::to_valid_utf8(candidate.string());
  }
  return std::optional<std::string>();
}

}  // namespace lumeno
