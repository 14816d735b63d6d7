#pragma once

// Shared by the BibTeX suites: a scratch folder to write .bib files and
// project trees into, and a readable form of a parse result.

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "commands/bibtex/bib_entry.h"
#include "lib/json.h"
#include "support/temp_folder.h"

namespace lumeno::bibtex_test {

// A folder to write .bib files and project trees into; `write` makes the
// folders above the file.
using ScratchFolder = testing::TempFolder;

// Entries as the JSON the front end receives, so a mismatch shows every field.
inline std::string as_json(const std::vector<BibEntry>& entries) {
  return RecordJson(entries).dump();
}

}  // namespace lumeno::bibtex_test
