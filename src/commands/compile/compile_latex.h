#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "commands/compile/compile_state.h"
#include "lib/app_handle.h"
#include "lib/channel.h"

namespace lumeno {

// Starts a build of the project in the background and answers at once; the
// build reports on `channel` and ends there with exactly one Finished or Error.
//
// First stops, silently, whatever an earlier build still runs (that build then
// ends with Finished success false on its own channel), then makes the build
// folder {projectRoot}/.lumeno/build and works out the TeX Live bin folder:
// `texlive_path` when given (the empty text included: the engine is then found
// through the program search path), else TeX Live detection.
//
// Errors: "Unsupported engine: {engine}" (only pdflatex, xelatex, lualatex and
// latex are run; nothing is stopped then), "Failed to create build directory:
// {error}", "No TeX Live installation found. Install TeX Live from the status
// bar.".
std::expected<void, std::string> compile_latex(const std::string& project_root,
                                               const std::string& main_file,
                                               const std::string& engine,
                                               const std::optional<std::string>& texlive_path,
                                               CompileState& state,
                                               std::shared_ptr<Channel> channel, AppHandle& app);

}  // namespace lumeno
