/*
 * Turns synctex's printed answer into a result struct or an error message. Both parsers hand
 * read_lines a table of prefixes whose handlers write into a local result, and one handler also
 * sets the flag that decides between result and error. The handlers hold references to those
 * locals, which is sound because read_lines calls them before it returns. Values arrive as views
 * into the output, so text that is kept has to be copied.
 */
#include "commands/synctex/synctex_output.h"

#include <array>
#include <charconv>
#include <cmath>
#include <functional>

#include "commands/synctex/synctex_messages.h"

namespace lumeno::synctex {
namespace {

// The characters with the Unicode White_Space property, as UTF-8.
constexpr std::array<std::string_view, 25> kWhiteSpace = {
    "\t",           "\n",           "\v",           "\f",           "\r",           " ",
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82",
    "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88",
    "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F",
    "\xE3\x80\x80"};

std::size_t white_space_prefix(std::string_view text) {
  for (const auto space : kWhiteSpace) {
    if (text.starts_with(space)) return space.size();
  }
  return 0;
}

std::size_t white_space_suffix(std::string_view text) {
  // Each entry is ASCII or begins with a lead byte, so in valid UTF-8 a match at the end is a
  // whole character and never the tail of another one.
  for (const auto space : kWhiteSpace) {
    if (text.ends_with(space)) return space.size();
  }
  return 0;
}

// A line's handler: gets the value after the prefix, trimmed.
struct PrefixRule {
  std::string_view prefix;
  std::function<void(std::string_view)> apply;
};

// Hands each trimmed line that starts with a rule's prefix to the first such
// rule, so a later line overwrites what an earlier one set.
void read_lines(std::string_view output, const std::vector<PrefixRule>& rules) {
  for (;;) {
    // Without a further line feed `end` is npos: substr then takes the rest, so an unterminated
    // last line is still read before the loop returns. A carriage return before the line feed goes
    // with the trimming.
    const auto end = output.find('\n');
    const std::string_view line = trim_white_space(output.substr(0, end));
    for (const auto& rule : rules) {
      // The comparison is case-sensitive, which keeps "h:" apart from "H:".
      if (!line.starts_with(rule.prefix)) continue;
      rule.apply(trim_white_space(line.substr(rule.prefix.size())));
      break;
    }
    if (end == std::string_view::npos) return;
    output.remove_prefix(end + 1);
  }
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
  while (const auto size = white_space_prefix(text)) text.remove_prefix(size);
  while (const auto size = white_space_suffix(text)) text.remove_suffix(size);
  return text;
}

std::optional<std::uint32_t> read_unsigned_value(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Both tests are needed: "12a" parses as 12 but leaves `end` short of the text's end, while
  // "4294967296" is consumed whole and reports a range error.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<double> read_decimal_value(std::string_view text) {
  // from_chars takes a minus sign but no plus sign; "+-1" stays refused.
  if (text.starts_with('+') && !text.starts_with("+-")) text.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // from_chars also accepts "inf" and "nan" without an error, so they have to be turned away here.
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

std::expected<ForwardSearchResult, std::string> parse_forward_output(std::string_view output) {
  ForwardSearchResult result;
  bool seen = false;
  const auto coordinate = [](double& into) {
    // An unreadable value sets 0 instead of being skipped: "x:100" followed by "x:abc" gives 0,
    // not 100.
    return [&into](std::string_view value) { into = read_decimal_value(value).value_or(0); };
  };
  read_lines(output, {
                         {"Page:",
                          [&](std::string_view value) {
                            // The line itself makes the result: "Page:abc" yields page 1 and no
                            // error.
                            result.page = read_unsigned_value(value).value_or(1);
                            seen = true;
                          }},
                         {"x:", coordinate(result.x)},
                         {"y:", coordinate(result.y)},
                         {"h:", coordinate(result.h)},
                         {"v:", coordinate(result.v)},
                         {"W:", coordinate(result.width)},
                         {"H:", coordinate(result.height)},
                     });
  if (!seen) return std::unexpected(synctex_no_result("forward", output));
  return result;
}

std::expected<InverseSearchResult, std::string> parse_inverse_output(std::string_view output) {
  InverseSearchResult result;
  bool seen = false;
  read_lines(
      output,
      {
          {"Input:",
           [&](std::string_view value) {
             // An empty value still counts as seen, so a bare "Input:" gives a result with an
             // empty file name.
             result.file = std::string(value);
             seen = true;
           }},
          {"Line:",
           [&](std::string_view value) { result.line = read_unsigned_value(value).value_or(1); }},
          {"Column:",
           [&](std::string_view value) { result.column = read_unsigned_value(value).value_or(0); }},
      });
  if (!seen) return std::unexpected(synctex_no_result("inverse", output));
  return result;
}

}  // namespace lumeno::synctex
