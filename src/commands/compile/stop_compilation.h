#pragma once

#include <expected>
#include <string>

#include "commands/compile/compile_state.h"

namespace lumeno {

// Stops the running build: kills its engine (or its BibTeX or Biber), if any,
// and waits for its end; the run then starts nothing more and ends with
// Finished success false, also when it was between processes (installing
// packages).
std::expected<void, std::string> stop_compilation(CompileState& state);

// Stops the build that runs when the page that could follow it is gone (the
// window loaded its page anew): no one would see its end or could stop it,
// and the new page would offer to compile while it still writes the build
// folder. Returns at once, so it may be called on the GTK thread; the kill
// and the wait run as a task of `tasks`. Only the build that was running at
// the call is stopped, never one that the new page starts meanwhile.
void stop_compilation_of_gone_page(CompileState& state, TaskPool& tasks);

}  // namespace lumeno
