/*
 * Parses version texts and orders the results. Parsing cuts the text from the right, build
 * metadata first and the pre-release next, so that what remains must be exactly three numbers.
 * Comparison relies on what parsing has established: identifiers are not empty and numeric ones
 * have no leading zeros, which lets them be compared as texts.
 */
#include "commands/updater/semantic_version.h"

#include <algorithm>
#include <charconv>

namespace lumeno::updater {
namespace {

bool is_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return c >= '0' && c <= '9';
  });
}

bool is_identifier(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
  });
}

// A number without a leading zero that fits 64 bits.
std::optional<std::uint64_t> read_number(std::string_view text) {
  // "0" passes and "01" does not. 18446744073709551616, one more than 64 bits hold, is refused
  // below, where from_chars reports it as out of range.
  if (!is_digits(text) || (text.size() > 1 && text.front() == '0')) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Empty parts are kept, so "1..2" gives "1", "" and "2", and an empty text gives one empty part;
// the callers' checks then refuse them. The parts are views into `text` and must not outlive it.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const auto at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

std::strong_ordering compare_identifiers(const std::string& left, const std::string& right) {
  const bool left_numeric = is_digits(left);
  const bool right_numeric = is_digits(right);
  if (left_numeric && right_numeric) {
    // No leading zeros: the longer number is the larger one.
    if (left.size() != right.size()) return left.size() <=> right.size();
    // At equal length the byte order of digits is their numeric order.
    return left.compare(right) <=> 0;
  }
  if (left_numeric != right_numeric) {
    return left_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
  }
  return left.compare(right) <=> 0;
}

}  // namespace

std::optional<SemanticVersion> parse_semantic_version(std::string_view text) {
  // The "+" has to be looked for before the "-", since build metadata may itself hold a hyphen: in
  // "1.0.0+a-b" no pre-release must be found.
  if (const auto plus = text.find('+'); plus != std::string_view::npos) {
    for (const auto part : split(text.substr(plus + 1), '.')) {
      if (!is_identifier(part)) return std::nullopt;
    }
    text = text.substr(0, plus);
  }
  SemanticVersion version;
  // The first hyphen ends the numbers and later ones belong to the identifiers: "1.0.0-rc-1" has
  // the single identifier "rc-1".
  if (const auto dash = text.find('-'); dash != std::string_view::npos) {
    for (const auto part : split(text.substr(dash + 1), '.')) {
      // An all-digit identifier must also be a valid number, so "rc.01" is refused while "rc.01a"
      // passes.
      if (!is_identifier(part) || (is_digits(part) && !read_number(part))) return std::nullopt;
      version.pre_release.emplace_back(part);
    }
    text = text.substr(0, dash);
  }
  const auto numbers = split(text, '.');
  if (numbers.size() != 3) return std::nullopt;
  const auto major = read_number(numbers[0]);
  const auto minor = read_number(numbers[1]);
  const auto patch = read_number(numbers[2]);
  if (!major || !minor || !patch) return std::nullopt;
  version.major = *major;
  version.minor = *minor;
  version.patch = *patch;
  return version;
}

std::strong_ordering compare_versions(const SemanticVersion& left, const SemanticVersion& right) {
  if (const auto order = left.major <=> right.major; order != 0) return order;
  if (const auto order = left.minor <=> right.minor; order != 0) return order;
  if (const auto order = left.patch <=> right.patch; order != 0) return order;
  const auto& a = left.pre_release;
  const auto& b = right.pre_release;
  // The sizes are swapped on purpose: for 1.0.0 against 1.0.0-rc.1 this compares 2 with 0 and
  // gives greater. Two releases compare 0 with 0 and are equal.
  if (a.empty() || b.empty()) return b.size() <=> a.size();  // a release is above its pre-releases
  for (std::size_t index = 0; index < a.size() && index < b.size(); ++index) {
    if (const auto order = compare_identifiers(a[index], b[index]); order != 0) return order;
  }
  // All shared identifiers are equal here, so 1.0.0-rc comes before 1.0.0-rc.1.
  return a.size() <=> b.size();
}

}  // namespace lumeno::updater
