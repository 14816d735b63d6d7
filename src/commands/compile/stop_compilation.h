#pragma once

#include <expected>
#include <string>

#include "commands/compile/compile_state.h"

namespace lumeno {

// Kills the engine of the running build, if any, and waits for its end.
std::expected<void, std::string> stop_compilation(CompileState& state);

}  // namespace lumeno
