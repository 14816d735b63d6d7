#include "commands/compile/stop_compilation.h"

namespace lumeno {

std::expected<void, std::string> stop_compilation(CompileState& state) {
  auto advanced = state.generation->advance(*state.engine_process);
  if (!advanced.stopped) {
    return std::unexpected("Failed to kill process: " + advanced.stopped.error());
  }
  return {};
}

void CompileState::stop_for_exit(TaskPool&) { (void)stop_compilation(*this); }

}  // namespace lumeno
