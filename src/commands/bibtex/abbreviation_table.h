#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace lumeno::bibtex {

// The abbreviations of one file: the twelve month names BibTeX's styles
// predefine, then every @string met so far. Names are compared without regard
// to ASCII case, as BibTeX does.
class AbbreviationTable {
 public:
  AbbreviationTable();

  // A later definition replaces an earlier one, the month names included.
  void define(std::string_view name, std::string text);

  // The expansion, or nullptr when the name is not defined.
  const std::string* find(std::string_view name);

 private:
  std::unordered_map<std::string, std::string> texts_;
  std::string lookup_key_;  // reused so that a lookup does not allocate
};

}  // namespace lumeno::bibtex
