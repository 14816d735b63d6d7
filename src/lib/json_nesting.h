#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "lib/json.h"

namespace lumeno {

// The deepest nesting of arrays and objects taken from JSON that comes from
// outside the program (a language server, a web service, a settings file, the
// page). Real messages stay below a dozen levels; the limit keeps every later
// walk over a value (writing it, copying it, tracing it) far from the end of
// the stack.
inline constexpr std::size_t kMaxJsonNesting = 128;

// Whether the text nests arrays and objects deeper than `limit`. Only the
// brackets outside strings are looked at, in one pass without recursion; the
// text need not be valid JSON.
bool json_nesting_exceeds(std::string_view text, std::size_t limit = kMaxJsonNesting);

// The refusal text for a value nested too deep.
std::string json_nesting_refusal();

// Parses outside JSON text: refused with json_nesting_refusal() when nested
// deeper than kMaxJsonNesting, else with the parser's own message when the
// text is not exactly one JSON value.
std::expected<Json, std::string> parse_outside_json(std::string_view text);

}  // namespace lumeno
