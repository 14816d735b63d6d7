/*
 * Maps lower-case names to their expansions. Definitions and lookups both lower the name first, so
 * "JAN" and "jan" reach one entry; the constructor stores the month names unchanged, so they must
 * be written in lower case.
 */
#include "commands/bibtex/abbreviation_table.h"

#include <array>
#include <utility>

#include "commands/bibtex/character_classes.h"

namespace lumeno::bibtex {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kMonths = {{
    {"jan", "January"},
    {"feb", "February"},
    {"mar", "March"},
    {"apr", "April"},
    {"may", "May"},
    {"jun", "June"},
    {"jul", "July"},
    {"aug", "August"},
    {"sep", "September"},
    {"oct", "October"},
    {"nov", "November"},
    {"dec", "December"},
}};

}  // namespace

AbbreviationTable::AbbreviationTable() {
  for (const auto& [name, text] : kMonths) texts_.emplace(name, text);
}

void AbbreviationTable::define(std::string_view name, std::string text) {
  texts_.insert_or_assign(ascii_lower(name), std::move(text));
}

// Overwrites lookup_key_, so concurrent lookups on one table would race. The pointer refers to the
// stored text, which a later define of that name replaces.
const std::string* AbbreviationTable::find(std::string_view name) {
  assign_ascii_lower(lookup_key_, name);
  const auto found = texts_.find(lookup_key_);
  return found == texts_.end() ? nullptr : &found->second;
}

}  // namespace lumeno::bibtex
