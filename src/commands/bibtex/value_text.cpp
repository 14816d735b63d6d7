/*
 * Builds a value piece by piece with its white space compressed; a space at the end of one piece
 * stays in the text until the next piece or take() settles it.
 */
#include "commands/bibtex/value_text.h"

#include <utility>

#include "commands/bibtex/character_classes.h"

namespace lumeno::bibtex {

bool ValueText::append(std::string_view piece) {
  // Compression only shrinks the piece, so its raw size is a safe bound.
  if (piece.size() > max_bytes_ - text_.size()) {
    std::size_t compressed = 0;
    // Starts as the copying loop would: no space is counted at the start of the value or after one
    // already stored.
    bool after_space = text_.empty() || text_.back() == ' ';
    for (const char c : piece) {
      if (is_space(c)) {
        if (!after_space) ++compressed;
        after_space = true;
      } else {
        ++compressed;
        after_space = false;
      }
    }
    if (compressed > max_bytes_ - text_.size()) return false;
  }
  std::size_t start = 0;
  while (start < piece.size()) {
    std::size_t end = start;
    while (end < piece.size() && !is_space(piece[end])) ++end;
    text_.append(piece.data() + start, end - start);
    if (end == piece.size()) break;
    // With "a " stored, appending " b" adds no second space here, and the value becomes "a b".
    if (!text_.empty() && text_.back() != ' ') text_.push_back(' ');
    start = end + 1;
    while (start < piece.size() && is_space(piece[start])) ++start;
  }
  return true;
}

std::string ValueText::take() && {
  if (!text_.empty() && text_.back() == ' ') text_.pop_back();
  return std::move(text_);
}

}  // namespace lumeno::bibtex
