/*
 * Measures nesting on the raw text before the parser builds anything, and turns the parser's
 * exceptions into error texts.
 */
#include "lib/json_nesting.h"

namespace lumeno {

bool json_nesting_exceeds(std::string_view text, std::size_t limit) {
  std::size_t depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (const char c : text) {
    if (in_string) {
      // The character after a backslash is passed over, so in "a\"[" the escaped quotation mark
      // does not end the string and the bracket is not counted.
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    switch (c) {
      case '"': in_string = true; break;
      case '[':
      case '{':
        if (++depth > limit) return true;
        break;
      case ']':
      case '}':
        // A stray closing bracket must not wrap the unsigned depth round to a huge value.
        if (depth > 0) --depth;
        break;
      default: break;
    }
  }
  return false;
}

std::string json_nesting_refusal() {
  return "nested deeper than " + std::to_string(kMaxJsonNesting) + " levels";
}

std::expected<Json, std::string> parse_outside_json(std::string_view text) {
  if (json_nesting_exceeds(text)) return std::unexpected(json_nesting_refusal());
  try {
    return Json::parse(text);
  } catch (const Json::exception& error) {
    return std::unexpected(std::string(error.what()));
  }
}

}  // namespace lumeno
