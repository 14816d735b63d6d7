#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "commands/synctex/synctex_results.h"

namespace lumeno::synctex {

// Reading synctex's answer: the output (valid UTF-8) is taken line by line,
// each line trimmed of white space; a line that starts with a known prefix
// sets its value, the last such line winning. Without a "Page:" (forward) or
// "Input:" (inverse) line there is no result, and the error is the user-facing
// message quoting the start of the output.
std::expected<ForwardSearchResult, std::string> parse_forward_output(std::string_view output);
std::expected<InverseSearchResult, std::string> parse_inverse_output(std::string_view output);

// An optional "+" and decimal digits, nothing else, no larger than 2^32 - 1.
std::optional<std::uint32_t> read_unsigned_value(std::string_view text);

// A decimal floating-point number with an optional sign; nothing for any other
// text and for a value that is not finite (JSON has no form for it).
std::optional<double> read_decimal_value(std::string_view text);

// The text without Unicode white space at either end. The text must be valid UTF-8.
std::string_view trim_white_space(std::string_view text);

}  // namespace lumeno::synctex
