#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumeno::updater {

// A version of the form MAJOR.MINOR.PATCH[-PRERELEASE][+BUILD], numbers without
// leading zeros. Build metadata is read past and plays no part in the order.
struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  // The dot-separated identifiers after "-"; empty for a release.
  std::vector<std::string> pre_release;
};

// Nothing when the text is not a version of that form (a leading "v"
// included).
std::optional<SemanticVersion> parse_semantic_version(std::string_view text);

// Precedence: numbers first; a pre-release comes before its release;
// pre-release identifiers compare one by one, numeric ones as numbers and
// below alphanumeric ones, which compare by their bytes; a longer list wins
// when all before are equal.
std::strong_ordering compare_versions(const SemanticVersion& left, const SemanticVersion& right);

}  // namespace lumeno::updater
