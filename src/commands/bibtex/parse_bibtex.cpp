#include "commands/bibtex/parse_bibtex.h"

#include <utility>

#include "commands/bibtex/bibtex_parser.h"
#include "commands/bibtex/read_utf8_file.h"

namespace lumeno {

std::expected<std::vector<BibEntry>, std::string> parse_bibtex(const std::string& path) {
  const auto text = bibtex::read_utf8_file(path);
  if (!text) return std::unexpected("Failed to read " + path + ": " + text.error());
  auto entries = bibtex::parse_bibtex_text(*text);
  if (!entries) return std::unexpected("Failed to parse BibTeX: " + entries.error());
  return to_bib_entries(std::move(*entries));
}

}  // namespace lumeno
