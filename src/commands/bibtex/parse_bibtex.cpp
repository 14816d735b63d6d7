#include "commands/bibtex/parse_bibtex.h"

#include <utility>

#include "commands/bibtex/bibtex_parser.h"
#include "commands/files/read_file.h"

namespace lumeno {

std::expected<std::vector<BibEntry>, std::string> parse_bibtex(const std::string& path) {
  // The file is read as the editor reads it, with the same failure texts.
  const auto text = read_file(path);
  if (!text) return std::unexpected(text.error());
  auto entries = bibtex::parse_bibtex_text(*text);
  if (!entries) return std::unexpected("Failed to parse BibTeX: " + entries.error());
  return to_bib_entries(std::move(*entries));
}

}  // namespace lumeno
