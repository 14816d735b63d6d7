#pragma once

#include <string>
#include <string_view>

namespace lumeno::platform {

// The system cuts a path at its first NUL byte, so a text holding one would
// name some other file: such a path must be refused, never passed on.
bool holds_nul(std::string_view path);

}  // namespace lumeno::platform
