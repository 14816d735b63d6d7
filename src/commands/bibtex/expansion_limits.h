#pragma once

#include <cstddef>

namespace lumeno::bibtex {

// Bounds on what abbreviations may expand to. Each @string may double the size
// of the one before it, so without them a few lines of text could ask for
// gigabytes.
struct ExpansionLimits {
  // The longest value, after expansion, of any field, @string or @preamble.
  std::size_t max_value_bytes;
  // All text copied in from abbreviations in one file, together.
  std::size_t expansion_budget_bytes;
};

inline constexpr std::size_t kMaxValueBytes = std::size_t{1} << 20;

// Generous for real bibliographies, where abbreviations stand for journal and
// publisher names and months: a fixed allowance plus twice the file's size.
inline ExpansionLimits default_expansion_limits(std::size_t text_bytes) {
  return ExpansionLimits{kMaxValueBytes, (std::size_t{64} << 20) + 2 * text_bytes};
}

}  // namespace lumeno::bibtex
