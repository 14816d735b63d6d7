#pragma once

#include <string>
#include <vector>

#include "commands/bibtex/parsed_entry.h"
#include "lib/json.h"

namespace lumeno {

// What citation completion needs of one entry. A missing field is "", never
// null, so the editor can show it without checks.
struct BibEntry {
  std::string key;
  std::string entry_type;
  std::string title;
  std::string author;
  std::string year;
};

void to_json(RecordJson& json, const BibEntry& entry);

// One for one, in order.
std::vector<BibEntry> to_bib_entries(std::vector<bibtex::ParsedEntry> entries);

}  // namespace lumeno
