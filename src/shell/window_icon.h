#pragma once

#include <cstdint>
#include <span>

namespace lumeno::shell {

// The PNG of the application's icon that the window shows, built into the
// executable from app-config/icons.
std::span<const std::uint8_t> window_icon_png();

}  // namespace lumeno::shell
