#include "lib/json_text.h"

#include <cstdio>

namespace lumeno {

namespace {

bool needs_escape(char c) {
  return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20;
}

void append_escape(std::string& out, char c) {
  switch (c) {
    case '"': out += "\\\""; break;
    case '\\': out += "\\\\"; break;
    case '\b': out += "\\b"; break;
    case '\f': out += "\\f"; break;
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    case '\t': out += "\\t"; break;
    default: {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
      out += escaped;
    }
  }
}

}  // namespace

// Copies runs of plain bytes in one go: a file's text is mostly plain, and a
// byte-by-byte push_back made writing a large answer cost more than reading it.
void append_json_string(std::string& out, std::string_view utf8) {
  out.reserve(out.size() + utf8.size() + 2);
  out.push_back('"');
  std::size_t run_start = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    if (!needs_escape(utf8[i])) continue;
    out.append(utf8, run_start, i - run_start);
    append_escape(out, utf8[i]);
    run_start = i + 1;
  }
  out.append(utf8, run_start, utf8.size() - run_start);
  out.push_back('"');
}

}  // namespace lumeno
