/*
 * Stops builds by advancing the run generation, with the engine's process slot handed along.
 */
#include "commands/compile/stop_compilation.h"

#include "lib/task_pool.h"

namespace lumeno {

std::expected<void, std::string> stop_compilation(CompileState& state) {
  auto advanced = state.generation->advance(*state.engine_process);
  if (!advanced.stopped) {
    return std::unexpected("Failed to kill process: " + advanced.stopped.error());
  }
  return {};
}

void stop_compilation_of_gone_page(CompileState& state, TaskPool& tasks) {
  // latest() is read at the call, not in the task, so a build started before the task runs is not
  // the one named here.
  tasks.spawn([generation = state.generation, slot = state.engine_process,
               running = state.generation->latest()] {
    (void)generation->advance_if_current(running, *slot);
  });
}

void CompileState::stop_for_exit(TaskPool&) { (void)stop_compilation(*this); }

}  // namespace lumeno
