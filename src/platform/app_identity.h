#pragma once

#include <string_view>

namespace lumeno::platform {

// The application identifier: the name of the configuration folder and the key
// of the single-instance guard.
inline constexpr std::string_view kAppIdentifier = "app.lumeno.desktop";

}  // namespace lumeno::platform
