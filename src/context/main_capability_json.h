#pragma once

#include <string_view>

namespace lumeno::context {

// The text of app-config/capabilities/main.json as it was when the program was
// built (the build copies it in; nothing is read at run time).
std::string_view main_capability_json();

}  // namespace lumeno::context
