#pragma once

#include <expected>
#include <string>

#include "commands/texlive/install_state.h"

namespace lumeno {

// Kills the running TeX Live installer, if any, and waits for its end.
std::expected<void, std::string> stop_install(InstallState& state);

}  // namespace lumeno
