#pragma once

#include <expected>
#include <string>
#include <vector>

#include "commands/bibtex/bib_entry.h"

namespace lumeno {

// The regular entries of one BibTeX file, in file order. Any syntax error
// fails the whole file.
std::expected<std::vector<BibEntry>, std::string> parse_bibtex(const std::string& path);

}  // namespace lumeno
