#pragma once

#include <expected>
#include <optional>
#include <string>

#include "commands/lsp/lsp_limits.h"
#include "commands/lsp/lsp_state.h"
#include "lib/app_handle.h"

namespace lumeno {

// lsp_start: ends a running server, starts the program at `texlab_path` (with
// `texlive_path` put in front of PATH when given), starts the threads that
// route its output and copy its error stream, and performs the initialize
// exchange for `project_root`. Succeeds once the server is ready. Failures:
// "Failed to start texlab: {e}", "No stdin", "No stdout", the failure texts of
// a request, and "LSP not running" when a stop or another start began while
// this one was under way (the server it started is ended then).
std::expected<void, std::string> lsp_start_texlab(const std::string& project_root,
                                                  const std::string& texlab_path,
                                                  const std::optional<std::string>& texlive_path,
                                                  AppHandle& app, LspState& state,
                                                  const LspLimits& limits = {});

// lsp_stop: asks a ready server to shut down and exit, then clears the state
// and ends the process. Never fails, and never waits without a limit.
std::expected<void, std::string> lsp_stop(LspState& state, const LspLimits& limits = {});

}  // namespace lumeno
