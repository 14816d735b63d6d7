#pragma once

#include <expected>
#include <string_view>

#include "lib/json.h"

namespace lumeno {

enum class JsonReadFailure {
  not_json,         // not exactly one JSON value
  nested_too_deep,  // arrays and objects deeper than kMaxJsonNesting
  lone_surrogate,   // a \u escape of half a UTF-16 surrogate pair
};

// Reads exactly one JSON value, with blanks (and a UTF-8 byte order mark)
// around it, into the value the JSON library's own reader makes of it, and
// refuses what that reader refuses. It exists for the page's calls: each key
// typed into a large document sends the document's whole text, and the
// library's reader takes that string a byte at a time, where this one copies
// runs of plain characters in one go (several times faster).
std::expected<Json, JsonReadFailure> read_json_value(std::string_view text);

}  // namespace lumeno
