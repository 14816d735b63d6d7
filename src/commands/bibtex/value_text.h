#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lumeno::bibtex {

// Collects one value the way BibTeX stores it: every run of white space,
// line breaks included, becomes one space, and the value neither starts nor
// ends with a space. So a title wrapped over several lines reads as one line.
class ValueText {
 public:
  explicit ValueText(std::size_t max_bytes) : max_bytes_(max_bytes) {}

  // False, appending nothing, when the value would grow beyond max_bytes.
  [[nodiscard]] bool append(std::string_view piece);

  std::string take() &&;

 private:
  std::string text_;
  std::size_t max_bytes_;
};

}  // namespace lumeno::bibtex
