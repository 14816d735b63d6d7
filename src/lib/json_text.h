#pragma once

#include <string>
#include <string_view>

#include "lib/json.h"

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

// Appends `value` as compact JSON, the same text as the JSON library's
// writer makes when it replaces ill-formed UTF-8 with U+FFFD, but with strings
// written in runs: a message that carries a document's whole text is written
// several times faster.
void append_compact_json(std::string& out, const Json& value);

}  // namespace lumeno
