#include "platform/unicode_lowercase.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <vector>

#include "platform/unicode_case_tables.h"
#include "platform/utf8.h"

namespace lumeno::platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kCapitalSigma = 0x03A3;
constexpr char32_t kSmallSigma = 0x03C3;
constexpr char32_t kFinalSigma = 0x03C2;

bool in_ranges(std::span<const CodePointRange> ranges, char32_t point) {
  const auto after = std::upper_bound(
      ranges.begin(), ranges.end(), point,
      [](char32_t value, const CodePointRange& range) { return value < range.first; });
  return after != ranges.begin() && point <= std::prev(after)->last;
}

bool is_cased(char32_t point) { return in_ranges(cased_ranges(), point); }
bool is_case_ignorable(char32_t point) { return in_ranges(case_ignorable_ranges(), point); }

char32_t simple_lowercase(char32_t point) {
  const auto runs = lowercase_runs();
  const auto after =
      std::upper_bound(runs.begin(), runs.end(), point,
                       [](char32_t value, const LowercaseRun& run) { return value < run.first; });
  if (after == runs.begin()) return point;
  const LowercaseRun& run = *std::prev(after);
  if (point > run.last || (point - run.first) % run.stride != 0) return point;
  return static_cast<char32_t>(static_cast<std::int64_t>(point) + run.delta);
}

const char* special_lowercase_of(char32_t point) {
  for (const auto& special : special_lowercase()) {
    if (special.code_point == point) return special.utf8;
  }
  return nullptr;
}

// The first character before (or after) `at` that is not case-ignorable is
// cased. Characters that are both (U+0345, modifier letters) are skipped, as
// the reference implementations of the standard skip them.
template <typename Step>
bool cased_beyond_ignorables(const std::vector<char32_t>& points, std::size_t at, Step step) {
  for (std::size_t i = step(at); i < points.size(); i = step(i)) {
    if (!is_case_ignorable(points[i])) return is_cased(points[i]);
  }
  return false;
}

// The standard's Final_Sigma context: a cased letter comes before the sigma and
// none comes after it, case-ignorable characters (apostrophes, combining marks)
// being skipped on both sides. So "ΟΔΟΣ" ends in ς, while a lone "Σ" or the
// sigma of "ΣΑ" stays σ.
bool is_final_sigma(const std::vector<char32_t>& points, std::size_t at) {
  // Stepping back from index 0 wraps to SIZE_MAX, which ends the loop.
  const auto back = [](std::size_t i) { return i - 1; };
  const auto forward = [](std::size_t i) { return i + 1; };
  return cased_beyond_ignorables(points, at, back) && !cased_beyond_ignorables(points, at, forward);
}

std::vector<char32_t> decode(std::string_view text) {
  std::vector<char32_t> points;
  points.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const auto lead = static_cast<std::uint8_t>(text[at]);
    int length = 0;
    char32_t point = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
      length = 1;
      point = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2;
      point = lead & 0x1F;
      minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      point = lead & 0x0F;
      minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      point = lead & 0x07;
      minimum = 0x10000;
    }
    bool valid = length > 0 && at + static_cast<std::size_t>(length) <= text.size();
    for (int i = 1; valid && i < length; ++i) {
      const auto next = static_cast<std::uint8_t>(text[at + static_cast<std::size_t>(i)]);
      valid = (next & 0xC0) == 0x80;
      point = (point << 6) | (next & 0x3F);
    }
    valid = valid && point >= minimum && point <= 0x10FFFF && (point < 0xD800 || point > 0xDFFF);
    if (valid) {
      points.push_back(point);
      at += static_cast<std::size_t>(length);
    } else {
      points.push_back(kReplacement);
      at += 1;
    }
  }
  return points;
}

char ascii_lowercase(char byte) {
  return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte;
}

}  // namespace

std::string lowercase_utf8(std::string_view text) {
  // Almost every file name is ASCII; it needs no decoding or table look-up.
  const bool ascii = std::all_of(text.begin(), text.end(),
                                 [](char byte) { return static_cast<std::uint8_t>(byte) < 0x80; });
  if (ascii) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), ascii_lowercase);
    return lower;
  }

  const std::vector<char32_t> points = decode(text);
  std::string lower;
  lower.reserve(text.size() + 4);
  for (std::size_t i = 0; i < points.size(); ++i) {
    const char32_t point = points[i];
    if (point == kCapitalSigma) {
      append_utf8(lower, is_final_sigma(points, i) ? kFinalSigma : kSmallSigma);
    } else if (const char* special = special_lowercase_of(point)) {
      lower.append(special);
    } else {
      append_utf8(lower, simple_lowercase(point));
    }
  }
  return lower;
}

}  // namespace lumeno::platform
