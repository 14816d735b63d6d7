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

}  // namespace lumeno
