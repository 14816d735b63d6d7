/*
 * Parses a Range header value against a file size and decides between the whole file, one part and
 * a refusal. Syntax is judged before size: a malformed value falls back to the whole file even
 * when the file is empty.
 */
#include "commands/pdf/byte_range.h"

#include <charconv>
#include <optional>

namespace lumeno::pdf {
namespace {

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Decimal digits only: from_chars alone would take a sign.
std::optional<std::uint64_t> number(std::string_view digits) {
  if (digits.empty() || digits.front() < '0' || digits.front() > '9') return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Refuses trailing characters, as in "12x", and values that do not fit in 64 bits.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

// Both ends are inclusive: 0 to 499 gives a length of 500.
RangeAsked part(std::uint64_t first, std::uint64_t last) {
  return {RangeAsked::Kind::kPart, first, last - first + 1};
}

}  // namespace

RangeAsked range_asked(std::string_view header, std::uint64_t size) {
  constexpr std::string_view kUnit = "bytes=";
  header = trimmed(header);
  if (!header.starts_with(kUnit)) return {};
  const std::string_view spec = trimmed(header.substr(kUnit.size()));
  const std::size_t dash = spec.find('-');
  if (dash == std::string_view::npos || spec.find(',') != std::string_view::npos) return {};
  const std::string_view from = spec.substr(0, dash);
  const std::string_view to = spec.substr(dash + 1);
  if (from.empty()) {
    const auto count = number(to);
    if (!count) return {};
    if (*count == 0 || size == 0) return {RangeAsked::Kind::kUnsatisfiable};
    // For 1000 bytes, "-200" starts at 800 with length 200, while "-5000" takes all 1000 from 0.
    return part(*count >= size ? 0 : size - *count, size - 1);
  }
  const auto first = number(from);
  if (!first) return {};
  std::uint64_t last = UINT64_MAX;
  if (!to.empty()) {
    const auto given = number(to);
    if (!given || *given < *first) return {};
    last = *given;
  }
  // Also catches an empty file, so size - 1 below cannot wrap. For 1000 bytes, "900-2000" becomes
  // 900 to 999, length 100.
  if (*first >= size) return {RangeAsked::Kind::kUnsatisfiable};
  return part(*first, last < size ? last : size - 1);
}

}  // namespace lumeno::pdf
