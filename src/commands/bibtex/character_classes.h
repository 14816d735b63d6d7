#pragma once

#include <array>
#include <string>
#include <string_view>

namespace lumeno::bibtex {

inline constexpr bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

inline constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

namespace detail {
inline constexpr std::array<bool, 256> kNameBytes = [] {
  std::array<bool, 256> table{};
  for (unsigned byte = 0x21; byte < 256; ++byte) table[byte] = byte != 0x7F;
  for (const char special : std::string_view("\"#%'(),={}")) {
    table[static_cast<unsigned char>(special)] = false;
  }
  return table;
}();
}  // namespace detail

// Bytes that may appear in entry types, field names and abbreviations, as in
// BibTeX: printable, and none of its punctuation. Bytes of non-ASCII characters
// count, so names stay whole UTF-8 text.
inline constexpr bool is_name_byte(char c) {
  return detail::kNameBytes[static_cast<unsigned char>(c)];
}

inline char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline void assign_ascii_lower(std::string& out, std::string_view text) {
  out.resize(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) out[i] = ascii_lower(text[i]);
}

inline std::string ascii_lower(std::string_view text) {
  std::string lowered;
  assign_ascii_lower(lowered, text);
  return lowered;
}

}  // namespace lumeno::bibtex
