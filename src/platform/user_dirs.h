#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/environment.h"

namespace lumeno::platform {

// The user's folders, from the environment alone (XDG base directories).
// Each answers nothing when the variables it needs are unset or not absolute.

// $HOME.
std::optional<std::filesystem::path> home_dir(const Environment& environment);

// $XDG_CONFIG_HOME, else $HOME/.config: where per-user settings live.
std::optional<std::filesystem::path> config_home(const Environment& environment);

// $XDG_DATA_HOME, else $HOME/.local/share: where per-user data files (such as
// desktop entries) live.
std::optional<std::filesystem::path> data_home(const Environment& environment);

// $HOME/Documents.
std::optional<std::filesystem::path> documents_dir(const Environment& environment);

}  // namespace lumeno::platform
