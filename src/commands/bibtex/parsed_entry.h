#pragma once

#include <string>
#include <vector>

namespace lumeno::bibtex {

// One field of an entry as the parser hands it on: the name in lower case, the
// value with its abbreviations expanded and its parts joined.
struct ParsedTag {
  std::string name;
  std::string value;
};

// One regular entry (not @string, @preamble or @comment), in file order.
struct ParsedEntry {
  std::string type;  // lower case
  std::string key;   // as written
  std::vector<ParsedTag> tags;
};

}  // namespace lumeno::bibtex
