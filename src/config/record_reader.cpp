#include "config/record_reader.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "lib/debug_text.h"

namespace lumeno::config {
namespace {

bool is_integer_text(std::string_view number) {
  return number.find_first_of(".eE") == std::string_view::npos;
}

// A floating-point number in its shortest form, with ".0" when that form
// would read as an integer.
std::string float_text(std::string_view number) {
  const double parsed = std::strtod(std::string(number).c_str(), nullptr);
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, parsed);
  std::string text(buffer, error == std::errc() ? end : buffer);
  if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
  return text;
}

}  // namespace

std::string describe_unexpected(const StrictValue& value) {
  switch (value.kind) {
    case StrictValue::Kind::Null: return "null";
    case StrictValue::Kind::Boolean: return value.boolean ? "boolean `true`" : "boolean `false`";
    case StrictValue::Kind::Number:
      if (is_integer_text(value.text)) return "integer `" + value.text + "`";
      return "floating point `" + float_text(value.text) + "`";
    case StrictValue::Kind::String: return "string " + debug_quoted(value.text);
    case StrictValue::Kind::Array: return "sequence";
    case StrictValue::Kind::Object: return "map";
  }
  return "value";
}

StrictJsonError invalid_type(const StrictValue& value, std::string_view expected) {
  // A scalar has been read whole when its type is judged; a list or map only
  // up to its opening bracket.
  const bool container =
      value.kind == StrictValue::Kind::Array || value.kind == StrictValue::Kind::Object;
  return {"invalid type: " + describe_unexpected(value) + ", expected " + std::string(expected),
          container ? value.start : value.end};
}

std::expected<StrictValue, std::string> strict_value_of(const Json& json) {
  auto text = to_compact_json(json);
  if (!text) return std::unexpected(std::move(text.error()));
  auto value = parse_strict_json(*text);
  if (!value) return std::unexpected(std::move(value.error().message));
  return std::move(*value);
}

}  // namespace lumeno::config
