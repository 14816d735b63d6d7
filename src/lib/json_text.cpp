#include "lib/json_text.h"

#include <array>
#include <cstdint>

#include "platform/utf8.h"

namespace lumeno {

namespace {

// How many bytes each byte takes inside a JSON string, escaped as the JSON
// writer escapes: short forms where JSON has them, \u00xx for the other
// control characters.
constexpr std::array<std::uint8_t, 256> kWrittenLength = [] {
  std::array<std::uint8_t, 256> table{};
  table.fill(1);
  for (int byte = 0; byte < 0x20; ++byte) table[byte] = 6;
  for (const unsigned char c : {'"', '\\', '\b', '\f', '\n', '\r', '\t'}) table[c] = 2;
  return table;
}();

char* write_escape(char* at, unsigned char c) {
  *at++ = '\\';
  switch (c) {
    case '"': *at++ = '"'; return at;
    case '\\': *at++ = '\\'; return at;
    case '\b': *at++ = 'b'; return at;
    case '\f': *at++ = 'f'; return at;
    case '\n': *at++ = 'n'; return at;
    case '\r': *at++ = 'r'; return at;
    case '\t': *at++ = 't'; return at;
    default: {
      constexpr std::string_view kHex = "0123456789abcdef";
      for (const char digit : {'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]}) *at++ = digit;
      return at;
    }
  }
}

}  // namespace

// Measures the escaped text first and then writes it into place: a file's text
// is mostly plain, and appending piece by piece made writing a large answer
// cost more than reading it.
void append_json_string(std::string& out, std::string_view utf8) {
  std::size_t length = 2;
  for (const char c : utf8) length += kWrittenLength[static_cast<unsigned char>(c)];
  const std::size_t start = out.size();
  out.resize(start + length);
  char* at = out.data() + start;
  *at++ = '"';
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if (kWrittenLength[byte] == 1) {
      *at++ = c;
    } else {
      at = write_escape(at, byte);
    }
  }
  *at = '"';
}

namespace {

// A string as the library's writer writes it; only ill-formed text takes the
// library's own (slower) way, so that its replacement characters are the same.
void append_string_value(std::string& out, const std::string& text) {
  if (platform::is_valid_utf8(text)) return append_json_string(out, text);
  out += Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

void append_compact_json(std::string& out, const Json& value) {
  switch (value.type()) {
    case Json::value_t::object: {
      out.push_back('{');
      bool first = true;
      for (const auto& [key, member] : value.get_ref<const Json::object_t&>()) {
        if (!first) out.push_back(',');
        first = false;
        append_string_value(out, key);
        out.push_back(':');
        append_compact_json(out, member);
      }
      out.push_back('}');
      return;
    }
    case Json::value_t::array: {
      out.push_back('[');
      bool first = true;
      for (const auto& item : value) {
        if (!first) out.push_back(',');
        first = false;
        append_compact_json(out, item);
      }
      out.push_back(']');
      return;
    }
    case Json::value_t::string: return append_string_value(out, value.get_ref<const Json::string_t&>());
    default: out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
  }
}

}  // namespace lumeno
