#include "commands/compile/stop_compilation.h"

namespace lumeno {

std::expected<void, std::string> stop_compilation(CompileState& state) {
  if (auto stopped = state.engine_process->take_and_kill(); !stopped) {
    return std::unexpected("Failed to kill process: " + stopped.error());
  }
  return {};
}

}  // namespace lumeno
