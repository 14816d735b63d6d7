#include "commands/texlive/stop_install.h"

namespace lumeno {

std::expected<void, std::string> stop_install(InstallState& state) {
  if (auto stopped = state.installer_process.take_and_kill(); !stopped) {
    return std::unexpected("Failed to kill install process: " + stopped.error());
  }
  return {};
}

}  // namespace lumeno
