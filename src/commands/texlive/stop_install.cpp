#include "commands/texlive/stop_install.h"

namespace lumeno {

std::expected<void, std::string> stop_install(InstallState& state) {
  // A new generation, not only a kill: a run still downloading must not
  // start its installer afterwards.
  if (auto stopped = state.generation.advance(state.installer_process).stopped; !stopped) {
    return std::unexpected("Failed to kill install process: " + stopped.error());
  }
  return {};
}

void InstallState::stop_for_exit(TaskPool&) { (void)stop_install(*this); }

}  // namespace lumeno
