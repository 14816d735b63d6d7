#pragma once

#include <string>
#include <string_view>

namespace lumeno {

// A command result already written as compact JSON text, answered as it is.
// For large results whose writing through a JSON tree would cost more than the
// work of the command itself.
struct JsonText {
  std::string text;
};

// Appends `utf8` as a JSON string literal, escaped as the JSON writer escapes:
// the quotation mark, the backslash and control characters; everything else,
// non-ASCII included, as plain UTF-8. The text must be valid UTF-8.
void append_json_string(std::string& out, std::string_view utf8);

}  // namespace lumeno
