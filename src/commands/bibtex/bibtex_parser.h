#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "commands/bibtex/expansion_limits.h"
#include "commands/bibtex/parsed_entry.h"

namespace lumeno::bibtex {

// Reads BibTeX text into its regular entries, in file order. Text outside
// entries is ignored, as BibTeX ignores it; @comment bodies are skipped;
// @preamble is read and dropped; @string defines an abbreviation for the rest
// of the text. A field whose value uses an abbreviation that is not defined is
// left out of its entry; of a field given twice, the first value is kept.
// A syntax error costs only the entry it is in (or the stray "@" that began
// it): reading goes on with the next entry. A text that yields no entry at
// all and had an error is rejected, with the first error's
// "line L, column C: " and what was wrong; so is a text that goes beyond the
// expansion limits, whole, at the first place it does. The parser holds no state between
// calls.
std::expected<std::vector<ParsedEntry>, std::string> parse_bibtex_text(
    std::string_view text, const ExpansionLimits& limits);

std::expected<std::vector<ParsedEntry>, std::string> parse_bibtex_text(std::string_view text);

}  // namespace lumeno::bibtex
