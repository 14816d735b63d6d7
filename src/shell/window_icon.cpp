/*
 * Returns a view of the icon bytes lying between two linked-in symbols; nothing is copied or
 * freed.
 */
#include "shell/window_icon.h"

extern "C" {
extern const std::uint8_t lumeno_window_icon_start[];
extern const std::uint8_t lumeno_window_icon_end[];
}

namespace lumeno::shell {

std::span<const std::uint8_t> window_icon_png() {
  return {lumeno_window_icon_start, lumeno_window_icon_end};
}

}  // namespace lumeno::shell
