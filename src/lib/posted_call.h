#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <utility>

#include "lib/json.h"

namespace lumeno {

// The page's call as the window layer receives it: JSON text of
// {"cmd": name, "args": {...}}.
struct PostedCall {
  std::string command;
  Json arguments;  // an empty object when "args" is missing or null
};

// Reads a posted call. The error says what is wrong with it: a lone surrogate
// in a string, nesting deeper than kMaxJsonNesting, or no command name.
std::expected<PostedCall, std::string> read_posted_call(std::string_view text);

}  // namespace lumeno
