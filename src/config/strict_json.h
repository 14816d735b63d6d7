#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumeno::config {

// A JSON value as the strict reader found it, with where it stood in its text.
// Objects keep their members as written, repeated keys included: whether a
// repeat is an error is the record's rule, not the syntax's.
struct StrictValue {
  enum class Kind { Null, Boolean, Number, String, Array, Object };
  struct Member;

  Kind kind = Kind::Null;
  bool boolean = false;
  std::string text;  // a string's value, or a number as written
  std::vector<StrictValue> elements;
  std::vector<Member> members;
  // Byte offsets in the text: the first byte of the value and the one after it.
  std::size_t start = 0;
  std::size_t end = 0;
};

struct StrictValue::Member {
  std::string key;
  std::size_t key_end = 0;  // the offset after the key's closing quote
  StrictValue value;
};

// Why reading stopped, and where: the offset in the text up to which it had
// read (nothing for a value that had no text of its own).
struct StrictJsonError {
  std::string message;
  std::optional<std::size_t> offset;
};

// Reads exactly one JSON value (RFC 8259): only spaces, tabs, carriage
// returns and line feeds around it; no byte-order mark, comments, trailing
// commas or other extensions; strings must be valid UTF-8, with escapes that
// form whole code points. Nesting deeper than 128 levels is refused.
std::expected<StrictValue, StrictJsonError> parse_strict_json(std::string_view text);

// The message followed by " at line {line} column {column}" when the error
// has a place in `text`: lines count from 1, the column is the number of
// bytes read on that line.
std::string describe_error(const StrictJsonError& error, std::string_view text);

}  // namespace lumeno::config
