#include "platform/desktop_exec_quoting.h"

namespace lumeno::platform {

std::expected<std::string, std::string> quote_exec_argument(std::string_view argument) {
  if (argument.find_first_of("\n\r") != std::string_view::npos) {
    return std::unexpected(std::string("contains a line break"));
  }
  // The two escape levels are applied at once: a character escaped inside the
  // quotes gets "\\" in front (one backslash, doubled), a backslash becomes four.
  std::string quoted = "\"";
  for (const char c : argument) {
    switch (c) {
      case '"':
      case '`':
      case '$':
        quoted += "\\\\";
        quoted += c;
        break;
      case '\\':
        quoted += "\\\\\\\\";
        break;
      case '%':
        quoted += "%%";
        break;
      default:
        quoted += c;
    }
  }
  quoted += '"';
  return quoted;
}

}  // namespace lumeno::platform
