#pragma once

#include <expected>
#include <memory>
#include <string>

#include "commands/texlive/install_state.h"
#include "lib/app_handle.h"
#include "lib/channel.h"

namespace lumeno {

// Stops any running installer, creates the run's work folder and starts the
// installation of TeX Live into ~/texlive/2025 as a background task whose
// messages go to `channel`. Answers as soon as the task has started.
std::expected<void, std::string> install_texlive(std::shared_ptr<Channel> channel,
                                                 InstallState& state, AppHandle& app);

}  // namespace lumeno
