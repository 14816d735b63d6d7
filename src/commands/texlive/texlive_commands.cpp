/*
 * Binds two command names to the TeX Live searches, one answering with the first installation and
 * the other with the full list, both reading the environment the application carries.
 */
#include "commands/texlive/texlive_commands.h"

#include "commands/texlive/texlive_detection.h"

namespace lumeno {

std::vector<CommandRow> detection_command_rows() {
  return {
      make_command(
          "detect_texlive",
          [](AppHandle& app) -> std::expected<TexLiveInfo, std::string> {
            return find_texlive(app.environment());
          },
          App{}),
      make_command(
          "detect_all_texlive",
          [](AppHandle& app) -> std::expected<std::vector<TexLiveInfo>, std::string> {
            return find_all_texlive(app.environment());
          },
          App{}),
  };
}

}  // namespace lumeno
