// The nesting limit for JSON from outside, and how a posted call is read.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/json_nesting.h"
#include "lib/posted_call.h"

namespace lumeno {
namespace {

// `depth` arrays, or objects with one member, around a 1.
std::string nested(std::size_t depth, bool objects = false) {
  // nested(2) gives [[1]] and nested(2, true) gives {"k":{"k":1}}. No blanks are put in, so the
  // text can be compared with what dump() writes.
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) text += objects ? "{\"k\":" : "[";
  text += "1";
  text += std::string(depth, objects ? '}' : ']');
  return text;
}

std::string repeated(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

TEST(OutsideJson, NestingIsCountedOutsideStringsOnly) {
  struct Case {
    const char* name;
    std::string text;
    bool exceeds;
  };
  // The limit itself is still allowed. In the escaped quote case, a scan that took \" for the end
  // of the string would go on to count 500 braces. The sibling case opens 601 arrays in all but is
  // never more than three deep, so a count that forgot to go down at a closing bracket would fail
  // it.
  const std::vector<Case> cases = {
      {"at the limit", nested(kMaxJsonNesting), false},
      {"one past the limit", nested(kMaxJsonNesting + 1), true},
      {"objects count too", nested(kMaxJsonNesting + 1, true), true},
      {"far past the limit", nested(100'000), true},
      {"brackets inside strings", "[\"" + std::string(500, '[') + "\"]", false},
      {"escaped quote keeps the string open", "[\"\\\"" + std::string(500, '{') + "\"]", false},
      {"siblings do not add up", "[" + repeated("[[]],", 300) + "1]", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(json_nesting_exceeds(c.text), c.exceeds);
  }
}

TEST(OutsideJson, ParsingRefusesDeepValuesWithoutRecursing) {
  // A reader that called itself once per level could run out of stack on this text, so the depth
  // has to be refused with an error.
  EXPECT_EQ(parse_outside_json(nested(100'000)),
            std::unexpected(std::string("nested deeper than 128 levels")));
  const auto parsed = parse_outside_json(nested(kMaxJsonNesting));
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->dump(), nested(kMaxJsonNesting));
  // This text is shallow but cut off: staying within the limit does not spare it the check for
  // whole JSON.
  EXPECT_FALSE(parse_outside_json("{\"a\":"));
}

TEST(PostedCall, ReadsTheCallOrSaysWhatIsWrong) {
  const std::string not_a_call = "A call must be an object with a command name in `cmd`";
  struct Case {
    const char* name;
    std::string text;
    std::expected<PostedCall, std::string> read;
  };
  // Missing and null arguments both read as an empty object. Surrogates and depth have messages of
  // their own, apart from the one for a text that is no call. The deep case is 202 levels: 200
  // arrays inside two objects.
  const std::vector<Case> cases = {
      {"arguments given", R"({"cmd":"x","args":{"a":1}})", PostedCall{"x", Json{{"a", 1}}}},
      {"arguments missing", R"({"cmd":"x"})", PostedCall{"x", Json::object()}},
      {"arguments null", R"({"cmd":"x","args":null})", PostedCall{"x", Json::object()}},
      {"no command", R"({"args":{}})", std::unexpected(not_a_call)},
      {"command not a string", R"({"cmd":1})", std::unexpected(not_a_call)},
      {"not an object", R"(["x"])", std::unexpected(not_a_call)},
      {"no text", "", std::unexpected(not_a_call)},
      {"lone high surrogate", R"({"cmd":"x","args":{"s":"a\ud800b"}})",
       std::unexpected(std::string(
           "A call's arguments must be valid Unicode: a string holds a lone surrogate"))},
      {"lone low surrogate", R"({"cmd":"x","args":{"s":"\udc00"}})",
       std::unexpected(std::string(
           "A call's arguments must be valid Unicode: a string holds a lone surrogate"))},
      {"nested too deep", R"({"cmd":"x","args":{"a":)" + nested(200) + "}}",
       std::unexpected(std::string("A call's arguments must not be nested deeper than 128 levels"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto read = read_posted_call(c.text);
    // Stopping here on a mismatch lets the branch on read hold for c.read too; taking error() from
    // an expected that holds a value is undefined.
    ASSERT_EQ(read.has_value(), c.read.has_value());
    if (read) {
      EXPECT_EQ(read->command, c.read->command);
      EXPECT_EQ(read->arguments, c.read->arguments);
    } else {
      EXPECT_EQ(read.error(), c.read.error());
    }
  }
}

}  // namespace
}  // namespace lumeno
