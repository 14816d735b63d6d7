/*
 * Builds the quoted form byte by byte, so multi-byte UTF-8 sequences pass through unchanged.
 */
#include "lib/debug_text.h"

#include <cstdio>

namespace lumeno {

std::string debug_quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '\t': out += "\\t"; continue;
      case '\0': out += "\\0"; continue;
      default: break;
    }
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) {
      char escaped[16];
      std::snprintf(escaped, sizeof escaped, "\\u{%x}", byte);
      out += escaped;
      continue;
    }
    out.push_back(c);
  }
  return out + "\"";
}

}  // namespace lumeno
