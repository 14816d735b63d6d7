/*
 * Checks how version texts are parsed and ranked: parse_semantic_version gives the parts or
 * nothing, and compare_versions orders two parsed values. A rising list tests the order in both
 * directions, and further tests cover build metadata and texts that must be refused. The tests
 * share no state.
 */
#include "commands/updater/semantic_version.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumeno::updater {
namespace {

// The list includes pairs that a comparison as text would get wrong: 0.5.1 is below 0.10.0 and
// beta.2 below beta.11, because numbers compare by value. A numeric identifier ranks below a word,
// as in alpha.1 and alpha.beta.
TEST(SemanticVersion, OrdersByPrecedence) {
  // Each is below the next.
  const std::vector<std::string> ascending = {
      "0.4.9",         "0.5.0-alpha",   "0.5.0-alpha.1",  "0.5.0-alpha.beta", "0.5.0-beta",
      "0.5.0-beta.2",  "0.5.0-beta.11", "0.5.0-rc.1",     "0.5.0",            "0.5.1",
      "0.10.0",        "1.0.0",         "2.0.0",          "10.0.0",           "18446744073709551615.0.0",
  };
  for (std::size_t index = 0; index + 1 < ascending.size(); ++index) {
    const auto lower = parse_semantic_version(ascending[index]);
    const auto higher = parse_semantic_version(ascending[index + 1]);
    ASSERT_TRUE(lower && higher) << ascending[index] << " " << ascending[index + 1];
    EXPECT_TRUE(compare_versions(*lower, *higher) < 0) << ascending[index] << " < " << ascending[index + 1];
    EXPECT_TRUE(compare_versions(*higher, *lower) > 0) << ascending[index + 1] << " > " << ascending[index];
  }
}

TEST(SemanticVersion, BuildMetadataPlaysNoPart) {
  const auto plain = parse_semantic_version("0.6.0");
  // In "0.6.0+a-b" the hyphen follows the plus, so it belongs to the build metadata and starts no
  // pre-release.
  for (const char* text : {"0.6.0+build.7", "0.6.0+20260131", "0.6.0+a-b"}) {
    const auto with_build = parse_semantic_version(text);
    ASSERT_TRUE(with_build) << text;
    EXPECT_TRUE(compare_versions(*plain, *with_build) == 0) << text;
  }
  const auto pre = parse_semantic_version("0.6.0-rc.1+build");
  ASSERT_TRUE(pre);
  EXPECT_EQ(pre->pre_release, (std::vector<std::string>{"rc", "1"}));
}

TEST(SemanticVersion, RefusesOtherForms) {
  for (const char* text :
       {"", "0.6", "0.6.0.1", "v0.6.0", "0.6.0 ", " 0.6.0", "00.6.0", "0.06.0", "0.6.01", "0.6.0-",
        "0.6.0-rc..1", "0.6.0-01", "0.6.0+", "0.6.0+a..b", "0.6.0-rc_1", "-1.0.0", "a.b.c",
        "18446744073709551616.0.0"}) {
    // The last text is one above the largest 64-bit number, which the rising list accepts. It must
    // be refused, not wrapped round to 0.
    EXPECT_FALSE(parse_semantic_version(text).has_value()) << '"' << text << '"';
  }
}

}  // namespace
}  // namespace lumeno::updater
