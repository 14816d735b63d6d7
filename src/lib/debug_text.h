#pragma once

#include <string>
#include <string_view>

namespace lumeno {

// A string as a debugging display shows it, for traces and messages that quote
// a value: in double quotes, with quotes and backslashes escaped, "\n", "\r",
// "\t", "\0", and other control characters as "\u{hex}".
std::string debug_quoted(std::string_view text);

}  // namespace lumeno
