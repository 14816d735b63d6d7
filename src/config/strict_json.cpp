/*
 * Turns JSON text into a tree of StrictValue and can put an error into words. parse_strict_json
 * runs a fresh Parser, whose document() reads one value; parse_value picks a reader by the first
 * byte, and array() and object() call it again for what they hold. The readers share one cursor,
 * pos_, which only moves forward, and the count of open containers, depth_. The first error is
 * passed up through each level unchanged, so no partial tree reaches the caller. describe_error
 * later needs the same text to turn the offset into a line and column.
 */
#include "config/strict_json.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "lib/json_nesting.h"
#include "platform/utf8.h"

namespace lumeno::config {
namespace {

constexpr int kMaxDepth = static_cast<int>(kMaxJsonNesting);

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Returns -1 for a byte that is no hex digit; hex_quad tests for it before the result is cast to
// unsigned.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A recursive-descent reader over the text. Errors about the byte under the
// cursor are placed just after it, errors about what was read so far at the
// cursor, so that a column counts the bytes read on its line.
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  // The end check after the second skip is what limits the text to one value: "1 2" stops with the
  // cursor on the 2 and fails at offset 3.
  std::expected<StrictValue, StrictJsonError> document() {
    skip_blanks();
    auto value = parse_value();
    if (!value) return value;
    skip_blanks();
    if (pos_ != text_.size()) return std::unexpected(at_next("trailing characters"));
    return value;
  }

 private:
  using Result = std::expected<StrictValue, StrictJsonError>;

  bool at_end() const { return pos_ >= text_.size(); }
  // Needs !at_end() first, since indexing a string_view is not bounds-checked.
  char peek() const { return text_[pos_]; }

  void skip_blanks() {
    while (!at_end() && is_blank(peek())) ++pos_;
  }

  // An error about the byte under the cursor (or the end of the text).
  StrictJsonError at_next(std::string message) const {
    // The clamp matters at the end of the text, where there is no byte to step over: "[1" fails at
    // offset 2, its size, while "[x" fails at 2 because x is at 1.
    return {std::move(message), std::min(pos_ + 1, text_.size())};
  }

  // Callers skip blanks first, so the cursor must already be on the value's first byte. Blanks
  // after the value are left to the caller too.
  Result parse_value() {
    if (at_end()) return std::unexpected(at_next("EOF while parsing a value"));
    switch (peek()) {
      case 'n': return literal("null", StrictValue::Kind::Null, false);
      case 't': return literal("true", StrictValue::Kind::Boolean, true);
      case 'f': return literal("false", StrictValue::Kind::Boolean, false);
      case '"': return string_value();
      case '[': return array();
      case '{': return object();
      default: break;
    }
    if (peek() == '-' || is_digit(peek())) return number();
    return std::unexpected(at_next("expected value"));
  }

  // Does not look past the word: "truex" reads as true here, and the caller then rejects the x as
  // neither a separator nor the end.
  Result literal(std::string_view word, StrictValue::Kind kind, bool boolean) {
    StrictValue value;
    value.kind = kind;
    value.boolean = boolean;
    value.start = pos_;
    for (const char expected : word) {
      if (at_end()) return std::unexpected(at_next("EOF while parsing a value"));
      if (peek() != expected) return std::unexpected(at_next("expected ident"));
      ++pos_;
    }
    value.end = pos_;
    return value;
  }

  Result number() {
    StrictValue value;
    value.kind = StrictValue::Kind::Number;
    value.start = pos_;
    if (peek() == '-') ++pos_;
    if (at_end()) return std::unexpected(at_next("EOF while parsing a value"));
    // A leading zero must stand alone before the fraction or exponent, so "0.5" and "-0" pass
    // while "01" fails at offset 2.
    if (peek() == '0') {
      ++pos_;
      if (!at_end() && is_digit(peek())) return std::unexpected(at_next("invalid number"));
    } else if (is_digit(peek())) {
      while (!at_end() && is_digit(peek())) ++pos_;
    } else {
      return std::unexpected(at_next("invalid number"));
    }
    if (!at_end() && peek() == '.') {
      ++pos_;
      if (at_end()) return std::unexpected(at_next("EOF while parsing a value"));
      // At least one digit has to follow the point, so "1.e5" is refused; the exponent below has
      // the same rule after its optional sign.
      if (!is_digit(peek())) return std::unexpected(at_next("invalid number"));
      while (!at_end() && is_digit(peek())) ++pos_;
    }
    if (!at_end() && (peek() == 'e' || peek() == 'E')) {
      ++pos_;
      if (!at_end() && (peek() == '+' || peek() == '-')) ++pos_;
      if (at_end()) return std::unexpected(at_next("EOF while parsing a value"));
      if (!is_digit(peek())) return std::unexpected(at_next("invalid number"));
      while (!at_end() && is_digit(peek())) ++pos_;
    }
    value.end = pos_;
    // The number stays as written, with no conversion, so no precision is lost and no range is
    // enforced: "1e999" is accepted here.
    value.text = std::string(text_.substr(value.start, value.end - value.start));
    return value;
  }

  // Four hex digits after "\u".
  std::expected<std::uint32_t, StrictJsonError> hex_quad() {
    std::uint32_t unit = 0;
    for (int i = 0; i < 4; ++i) {
      if (at_end()) return std::unexpected(at_next("EOF while parsing a string"));
      const int digit = hex_value(peek());
      if (digit < 0) return std::unexpected(at_next("invalid escape"));
      // Each digit shifts the earlier ones up by four bits: 00e9 gives 0, 0, 14, then 14 * 16 + 9
      // = 233. Four digits cannot exceed 0xFFFF.
      unit = unit * 16 + static_cast<std::uint32_t>(digit);
      ++pos_;
    }
    return unit;
  }

  // Appends the decoded form of one escape to `out`. The cursor must be just after the backslash
  // and ends after the whole escape, both halves included for a surrogate pair.
  std::expected<void, StrictJsonError> escape(std::string& out) {
    if (at_end()) return std::unexpected(at_next("EOF while parsing a string"));
    const char c = peek();
    // Stepping over the byte first means the errors built from pos_ below already lie just after
    // what was read, without at_next.
    ++pos_;
    switch (c) {
      case '"': out.push_back('"'); return {};
      case '\\': out.push_back('\\'); return {};
      case '/': out.push_back('/'); return {};
      case 'b': out.push_back('\b'); return {};
      case 'f': out.push_back('\f'); return {};
      case 'n': out.push_back('\n'); return {};
      case 'r': out.push_back('\r'); return {};
      case 't': out.push_back('\t'); return {};
      case 'u': break;
      default: return std::unexpected(StrictJsonError{"invalid escape", pos_});
    }
    auto unit = hex_quad();
    if (!unit) return std::unexpected(unit.error());
    // A trailing surrogate is valid only as the second half of a pair, which is consumed further
    // down, so meeting one here means it has no leader.
    if (*unit >= 0xDC00 && *unit <= 0xDFFF) {
      return std::unexpected(StrictJsonError{"lone trailing surrogate in hex escape", pos_});
    }
    if (*unit < 0xD800 || *unit > 0xDBFF) {
      platform::append_utf8(out, *unit);
      return {};
    }
    // pos_ is at most the text's size, so substr cannot throw; near the end it returns fewer than
    // two bytes, which compare unequal and give this same error.
    if (text_.substr(pos_, 2) != "\\u") {
      return std::unexpected(StrictJsonError{"unexpected end of hex escape", pos_});
    }
    pos_ += 2;
    auto low = hex_quad();
    if (!low) return std::unexpected(low.error());
    if (*low < 0xDC00 || *low > 0xDFFF) {
      return std::unexpected(StrictJsonError{"lone leading surrogate in hex escape", pos_});
    }
    // Each half carries ten bits. For D83D DE00 that is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    platform::append_utf8(out, 0x10000 + ((*unit - 0xD800) << 10) + (*low - 0xDC00));
    return {};
  }

  // The string's value; the cursor is on its opening quote.
  std::expected<std::string, StrictJsonError> string_text() {
    ++pos_;
    std::string out;
    std::size_t run_start = pos_;
    // Copies the plain bytes since the last escape in one go. Checking UTF-8 per run is enough
    // because a quote or backslash byte never occurs inside a multi-byte sequence, so one cut
    // short by either is invalid anyway.
    const auto take_run = [&]() -> bool {
      const auto run = text_.substr(run_start, pos_ - run_start);
      if (!platform::is_valid_utf8(run)) return false;
      out.append(run);
      return true;
    };
    for (;;) {
      if (at_end()) return std::unexpected(at_next("EOF while parsing a string"));
      const char c = peek();
      if (c == '"' || c == '\\') {
        // The run has to be appended before the escape is decoded, or the output would be out of
        // order. As validity is tested only here, a control character or the end of the text is
        // reported ahead of bad UTF-8 earlier in the same run.
        if (!take_run()) return std::unexpected(at_next("invalid unicode code point"));
        ++pos_;
        if (c == '"') return out;
        if (auto escaped = escape(out); !escaped) return std::unexpected(escaped.error());
        // The next run starts after the escape, so its raw bytes are not copied along with its
        // decoded form.
        run_start = pos_;
        continue;
      }
      // Without the cast, bytes from 0x80 up would be negative where char is signed and would be
      // taken for control characters.
      if (static_cast<unsigned char>(c) < 0x20) {
        return std::unexpected(
            at_next("control character (\\u0000-\\u001F) found while parsing a string"));
      }
      ++pos_;
    }
  }

  // The recorded span includes both quotes, while text holds the decoded content, so their lengths
  // differ. Object keys call string_text directly, as they need no StrictValue.
  Result string_value() {
    StrictValue value;
    value.kind = StrictValue::Kind::String;
    value.start = pos_;
    auto text = string_text();
    if (!text) return std::unexpected(text.error());
    value.text = std::move(*text);
    value.end = pos_;
    return value;
  }

  // Entering an array or object; refuses nesting that would exhaust the stack.
  bool descend() { return ++depth_ <= kMaxDepth; }

  Result array() {
    StrictValue value;
    value.kind = StrictValue::Kind::Array;
    value.start = pos_;
    if (!descend()) return std::unexpected(at_next("recursion limit exceeded"));
    ++pos_;
    skip_blanks();
    // The empty array is settled before the loop, which demands an element on each pass.
    if (!at_end() && peek() == ']') return close(value);
    for (;;) {
      auto element = parse_value();
      if (!element) return element;
      value.elements.push_back(std::move(*element));
      skip_blanks();
      if (at_end()) return std::unexpected(at_next("EOF while parsing a list"));
      if (peek() == ']') return close(value);
      if (peek() != ',') return std::unexpected(at_next("expected `,` or `]`"));
      ++pos_;
      skip_blanks();
      // Caught here to give the comma its own message; parse_value would otherwise report the
      // bracket as "expected value". "[1,]" fails at offset 4.
      if (!at_end() && peek() == ']') return std::unexpected(at_next("trailing comma"));
    }
  }

  Result object() {
    StrictValue value;
    value.kind = StrictValue::Kind::Object;
    value.start = pos_;
    if (!descend()) return std::unexpected(at_next("recursion limit exceeded"));
    ++pos_;
    skip_blanks();
    if (!at_end() && peek() == '}') return close(value);
    for (;;) {
      // Covers both a text that ends right after the opening brace and one that ends after a
      // comma.
      if (at_end()) return std::unexpected(at_next("EOF while parsing an object"));
      if (peek() != '"') return std::unexpected(at_next("key must be a string"));
      StrictValue::Member member;
      auto key = string_text();
      if (!key) return std::unexpected(key.error());
      member.key = std::move(*key);
      member.key_end = pos_;
      skip_blanks();
      if (at_end()) return std::unexpected(at_next("EOF while parsing an object"));
      if (peek() != ':') return std::unexpected(at_next("expected `:`"));
      ++pos_;
      skip_blanks();
      auto member_value = parse_value();
      if (!member_value) return member_value;
      member.value = std::move(*member_value);
      value.members.push_back(std::move(member));
      skip_blanks();
      if (at_end()) return std::unexpected(at_next("EOF while parsing an object"));
      if (peek() == '}') return close(value);
      if (peek() != ',') return std::unexpected(at_next("expected `,` or `}`"));
      ++pos_;
      skip_blanks();
      if (!at_end() && peek() == '}') return std::unexpected(at_next("trailing comma"));
    }
  }

  // The cursor is on the closing bracket or brace.
  Result close(StrictValue& value) {
    ++pos_;
    // Undoes the increment made by descend(), so depth_ counts containers open at once, not in
    // total: "[[],[]]" never goes above 2. Error returns skip this, which is harmless as reading
    // ends there.
    --depth_;
    value.end = pos_;
    // `value` is a reference parameter, so without the move the whole subtree would be copied at
    // each level.
    return std::move(value);
  }

  // Only a view: the caller's text has to outlive the parser. The resulting tree holds its own
  // strings and does not refer back to it.
  std::string_view text_;
  std::size_t pos_ = 0;
  int depth_ = 0;
};

}  // namespace

std::expected<StrictValue, StrictJsonError> parse_strict_json(std::string_view text) {
  return Parser(text).document();
}

std::string describe_error(const StrictJsonError& error, std::string_view text) {
  if (!error.offset) return error.message;
  // The clamp keeps the position within `text` even if it is shorter than the one the error came
  // from.
  const std::size_t offset = std::min(*error.offset, text.size());
  const auto before = text.substr(0, offset);
  const auto last_break = before.rfind('\n');
  const std::size_t line_start = last_break == std::string_view::npos ? 0 : last_break + 1;
  const auto line = 1 + std::count(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(line_start), '\n');
  return error.message + " at line " + std::to_string(line) + " column " +
         std::to_string(offset - line_start);
}

}  // namespace lumeno::config
