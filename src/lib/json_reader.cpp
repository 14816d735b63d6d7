#include "lib/json_reader.h"

#include <array>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <locale.h>
#include <string>

#include "lib/json_nesting.h"
#include "platform/utf8.h"

namespace lumeno {
namespace {

// What a byte is inside a string: copied as it is, copied after its UTF-8
// sequence is checked, or looked at on its own (the end, an escape, a control
// character, which JSON refuses unescaped).
enum class StringByte : std::uint8_t { plain, non_ascii, special };

constexpr std::array<StringByte, 256> kStringBytes = [] {
  std::array<StringByte, 256> table{};
  for (int byte = 0; byte < 256; ++byte) {
    if (byte < 0x20 || byte == '"' || byte == '\\') {
      table[byte] = StringByte::special;
    } else if (byte >= 0x80) {
      table[byte] = StringByte::non_ascii;
    } else {
      table[byte] = StringByte::plain;
    }
  }
  return table;
}();

// Numbers are read in the C locale whatever the program's locale says about
// the decimal point, as the library's reader does.
double read_double(const std::string& token) {
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
  return strtod_l(token.c_str(), nullptr, c_locale);
}

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  std::expected<Json, JsonReadFailure> read_whole() {
    if (text_.starts_with("\xEF\xBB\xBF")) at_ = 3;
    Json value;
    if (!read_value(value)) return std::unexpected(failure_);
    skip_blanks();
    // The library's reader takes a NUL byte for the end of the text.
    if (at_ != text_.size() && text_[at_] != '\0') return std::unexpected(JsonReadFailure::not_json);
    return value;
  }

 private:
  bool fail(JsonReadFailure failure = JsonReadFailure::not_json) {
    failure_ = failure;
    return false;
  }

  void skip_blanks() {
    while (at_ < text_.size()) {
      const char c = text_[at_];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
      ++at_;
    }
  }

  bool take(char expected) {
    if (at_ >= text_.size() || text_[at_] != expected) return false;
    ++at_;
    return true;
  }

  bool read_value(Json& out) {
    skip_blanks();
    if (at_ >= text_.size()) return fail();
    switch (text_[at_]) {
      case '{': return read_object(out);
      case '[': return read_array(out);
      case '"': {
        std::string text;
        if (!read_string(text)) return false;
        out = std::move(text);
        return true;
      }
      case 't': return read_literal("true", out, true);
      case 'f': return read_literal("false", out, false);
      case 'n': return read_literal("null", out, nullptr);
      default: return read_number(out);
    }
  }

  template <typename Value>
  bool read_literal(std::string_view word, Json& out, Value value) {
    if (text_.substr(at_, word.size()) != word) return fail();
    at_ += word.size();
    out = value;
    return true;
  }

  bool enter() {
    if (++depth_ > kMaxJsonNesting) return fail(JsonReadFailure::nested_too_deep);
    ++at_;
    return true;
  }

  bool read_object(Json& out) {
    if (!enter()) return false;
    out = Json::object();
    auto& members = out.get_ref<Json::object_t&>();
    skip_blanks();
    if (!take('}')) {
      for (;;) {
        skip_blanks();
        if (at_ >= text_.size() || text_[at_] != '"') return fail();
        std::string key;
        if (!read_string(key)) return false;
        skip_blanks();
        if (!take(':')) return fail();
        Json value;
        if (!read_value(value)) return false;
        // A repeated key keeps its last value.
        members[std::move(key)] = std::move(value);
        skip_blanks();
        if (take(',')) continue;
        if (take('}')) break;
        return fail();
      }
    }
    --depth_;
    return true;
  }

  bool read_array(Json& out) {
    if (!enter()) return false;
    out = Json::array();
    auto& items = out.get_ref<Json::array_t&>();
    skip_blanks();
    if (!take(']')) {
      for (;;) {
        Json value;
        if (!read_value(value)) return false;
        items.push_back(std::move(value));
        skip_blanks();
        if (take(',')) continue;
        if (take(']')) break;
        return fail();
      }
    }
    --depth_;
    return true;
  }

  bool read_string(std::string& out) {
    ++at_;  // the opening quotation mark
    for (;;) {
      const std::size_t run_start = at_;
      bool run_has_non_ascii = false;
      while (at_ < text_.size()) {
        const auto kind = kStringBytes[static_cast<unsigned char>(text_[at_])];
        if (kind == StringByte::special) break;
        if (kind == StringByte::non_ascii) run_has_non_ascii = true;
        ++at_;
      }
      // A run ends at an ASCII byte, which never lies inside a multi-byte
      // sequence, so each run is checked on its own.
      const std::string_view run = text_.substr(run_start, at_ - run_start);
      if (run_has_non_ascii && !platform::is_valid_utf8(run)) return fail();
      out.append(run);
      if (at_ >= text_.size()) return fail();
      const char c = text_[at_++];
      if (c == '"') return true;
      if (c != '\\') return fail();  // a control character
      if (!read_escape(out)) return false;
    }
  }

  bool read_escape(std::string& out) {
    if (at_ >= text_.size()) return fail();
    switch (text_[at_++]) {
      case '"': out.push_back('"'); return true;
      case '\\': out.push_back('\\'); return true;
      case '/': out.push_back('/'); return true;
      case 'b': out.push_back('\b'); return true;
      case 'f': out.push_back('\f'); return true;
      case 'n': out.push_back('\n'); return true;
      case 'r': out.push_back('\r'); return true;
      case 't': out.push_back('\t'); return true;
      case 'u': break;
      default: return fail();
    }
    std::uint32_t code_point = 0;
    if (!read_hex4(code_point)) return false;
    if (code_point >= 0xDC00 && code_point <= 0xDFFF) return fail(JsonReadFailure::lone_surrogate);
    if (code_point >= 0xD800 && code_point <= 0xDBFF) {
      std::uint32_t low = 0;
      if (!take('\\') || !take('u')) return fail(JsonReadFailure::lone_surrogate);
      if (!read_hex4(low)) return false;
      if (low < 0xDC00 || low > 0xDFFF) return fail(JsonReadFailure::lone_surrogate);
      code_point = 0x10000 + ((code_point - 0xD800) << 10) + (low - 0xDC00);
    }
    platform::append_utf8(out, code_point);
    return true;
  }

  bool read_hex4(std::uint32_t& value) {
    if (text_.size() - at_ < 4) return fail();
    const char* first = text_.data() + at_;
    const auto [end, error] = std::from_chars(first, first + 4, value, 16);
    if (error != std::errc{} || end != first + 4) return fail();
    // from_chars takes a sign; JSON's four digits never have one.
    if (*first == '-' || *first == '+') return fail();
    at_ += 4;
    return true;
  }

  // JSON's number grammar, then the library's types: a whole number is
  // unsigned when not negative and signed when negative while it fits, else a
  // double; a fraction or an exponent makes a double, which must be finite.
  bool read_number(Json& out) {
    const std::size_t start = at_;
    const bool negative = take('-');
    if (take('0')) {
      // no further digits: JSON refuses leading zeros
    } else if (at_ < text_.size() && text_[at_] >= '1' && text_[at_] <= '9') {
      skip_digits();
    } else {
      return fail();
    }
    bool whole = true;
    if (take('.')) {
      whole = false;
      if (!skip_digits()) return fail();
    }
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      ++at_;
      whole = false;
      if (!take('+')) take('-');
      if (!skip_digits()) return fail();
    }
    const std::string_view token = text_.substr(start, at_ - start);
    if (whole) {
      if (negative) {
        std::int64_t value = 0;
        if (std::from_chars(token.data(), token.data() + token.size(), value).ec == std::errc{}) {
          out = value;
          return true;
        }
      } else {
        std::uint64_t value = 0;
        if (std::from_chars(token.data(), token.data() + token.size(), value).ec == std::errc{}) {
          out = value;
          return true;
        }
      }
    }
    const double value = read_double(std::string(token));
    if (!std::isfinite(value)) return fail();
    out = value;
    return true;
  }

  bool skip_digits() {
    const std::size_t start = at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
    return at_ > start;
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::size_t depth_ = 0;
  JsonReadFailure failure_ = JsonReadFailure::not_json;
};

}  // namespace

std::expected<Json, JsonReadFailure> read_json_value(std::string_view text) {
  return Reader(text).read_whole();
}

}  // namespace lumeno
