#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lumeno::bibtex {

// "line L, column C" for a byte offset into the text: both 1-based, the column
// counted in characters so that it matches what an editor shows.
std::string describe_position(std::string_view text, std::size_t offset);

}  // namespace lumeno::bibtex
