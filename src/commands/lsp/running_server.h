#pragma once

#include <chrono>

#include "commands/lsp/lsp_state.h"

namespace lumeno::lsp {

// Kills the server (its process group with it) and waits, each within
// `limit`, for the process to end and for its router to read the end of its
// output. A wait that runs out is given up: the process is reaped in the
// background, and the router ends as soon as its stream closes.
void end_server(RunningServer& server, std::chrono::milliseconds limit);

}  // namespace lumeno::lsp
