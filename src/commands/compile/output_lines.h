#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumeno::compile {

// The lines of a tool's whole output: a line feed ends a line and a carriage
// return right before it goes too; text after the last line feed is a last
// line; nothing follows a final line feed (empty output has no lines).
std::vector<std::string> split_output_lines(std::string_view text);

}  // namespace lumeno::compile
