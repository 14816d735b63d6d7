/*
 * Looks for a NUL byte anywhere in a path text.
 */
#include "platform/path_text.h"

namespace lumeno::platform {

bool holds_nul(std::string_view path) { return path.find('\0') != std::string_view::npos; }

}  // namespace lumeno::platform
