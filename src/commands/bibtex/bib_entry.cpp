/*
 * Reduces parsed entries to the five texts citation completion needs and writes them as JSON. The
 * input is consumed: key, type and the three wanted tag values are moved out, and the other tags
 * are discarded with it.
 */
#include "commands/bibtex/bib_entry.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "commands/bibtex/character_classes.h"

namespace lumeno {
namespace {

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  // std::ranges::equal also requires equal lengths, so a name that is only a prefix does not
  // match.
  return std::ranges::equal(a, b, [](char x, char y) {
    return bibtex::ascii_lower(x) == bibtex::ascii_lower(y);
  });
}

// The parser delivers names in lower case, so at most one tag matches.
std::string take_tag_value(bibtex::ParsedEntry& entry, std::string_view name) {
  for (auto& tag : entry.tags) {
    // The value is moved out, so each name may be taken only once per entry.
    if (equal_ignoring_ascii_case(tag.name, name)) return std::move(tag.value);
  }
  // An absent field thus looks the same as one with empty text.
  return {};
}

}  // namespace

void to_json(RecordJson& json, const BibEntry& entry) {
  json = RecordJson{{"key", entry.key},
                    {"entry_type", entry.entry_type},
                    {"title", entry.title},
                    {"author", entry.author},
                    {"year", entry.year}};
}

std::vector<BibEntry> to_bib_entries(std::vector<bibtex::ParsedEntry> entries) {
  std::vector<BibEntry> result;
  result.reserve(entries.size());
  for (auto& entry : entries) {
    std::string title = take_tag_value(entry, "title");
    std::string author = take_tag_value(entry, "author");
    std::string year = take_tag_value(entry, "year");
    result.push_back(BibEntry{std::move(entry.key), std::move(entry.type), std::move(title),
                              std::move(author), std::move(year)});
  }
  return result;
}

}  // namespace lumeno
