#pragma once

#include <array>
#include <expected>

namespace lumeno::platform {

// Waits until `first` or `second` is readable (or its other end is gone or it
// failed), or until `timeout_ms` have passed (-1: no limit). Answers which of
// the two are ready; neither after the timeout. The error is an errno value,
// EINTR included: the caller decides how long the next wait is.
std::expected<std::array<bool, 2>, int> wait_readable(int first, int second, int timeout_ms);

}  // namespace lumeno::platform
