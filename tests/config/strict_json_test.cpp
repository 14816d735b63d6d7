/*
 * Pins down a strict JSON parser by its exact messages and by the tree it builds. Bad texts go
 * through parse_strict_json and then describe_error, which turns the place of the error into a
 * line and column of the same text. The remaining tests check accepted forms, and the details that
 * a record reader on top needs: key order, repeated keys, number spelling and offsets.
 */
#include "config/strict_json.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumeno::config {
namespace {

// Needs the text a second time because the line and column are worked out from it. A text that
// parses gives a marker that equals none of the expected messages, so wrongly accepted input fails
// the comparison.
std::string error_of(std::string_view text) {
  auto value = parse_strict_json(text);
  if (value) return "(parsed)";
  return describe_error(value.error(), text);
}

TEST(StrictJsonSyntax, RefusesAnythingButOneValueWithMessagesAndPlaces) {
  struct Case {
    std::string text;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"  \n ", "EOF while parsing a value at line 2 column 1"},
      {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
      {"{} x", "trailing characters at line 1 column 4"},
      {"{}{}", "trailing characters at line 1 column 3"},
      {"{}\n// note", "trailing characters at line 2 column 1"},
      {"{\"a\":1,}", "trailing comma at line 1 column 8"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {"{\"a\" 1}", "expected `:` at line 1 column 6"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {"{'a':1}", "key must be a string at line 1 column 2"},
      {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"{\"a\":", "EOF while parsing a value at line 1 column 5"},
      {"{\"a\":1", "EOF while parsing an object at line 1 column 6"},
      {"[1", "EOF while parsing a list at line 1 column 2"},
      {"\"abc", "EOF while parsing a string at line 1 column 4"},
      {"\"a\tb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {"\"\\x\"", "invalid escape at line 1 column 3"},
      {"\"\\u12g4\"", "invalid escape at line 1 column 6"},
      {"\"\\ud800\"", "unexpected end of hex escape at line 1 column 7"},
      {"\"\\ud800\\u0041\"", "lone leading surrogate in hex escape at line 1 column 13"},
      {"\"\\udc00\"", "lone trailing surrogate in hex escape at line 1 column 7"},
      {"\"\xff\"", "invalid unicode code point at line 1 column 3"},
      {"tru", "EOF while parsing a value at line 1 column 3"},
      {"trux", "expected ident at line 1 column 4"},
      {"nul", "EOF while parsing a value at line 1 column 3"},
      {"NaN", "expected value at line 1 column 1"},
      {"01", "invalid number at line 1 column 2"},
      {"-", "EOF while parsing a value at line 1 column 1"},
      {"-x", "invalid number at line 1 column 2"},
      {"1.", "EOF while parsing a value at line 1 column 2"},
      {"1.e5", "invalid number at line 1 column 3"},
      {"1e+", "EOF while parsing a value at line 1 column 3"},
      {"{\n  \"a\": 1,\n  x\n}", "key must be a string at line 3 column 3"},
      {std::string(129, '['), "recursion limit exceeded at line 1 column 129"},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.text);
    EXPECT_EQ(error_of(entry.text), entry.message);
  }
}

TEST(StrictJsonSyntax, AcceptsEveryFormOfValueWithBlanksAround) {
  // The last text nests 128 deep, the deepest form allowed; the 129 opening brackets in the table
  // of refusals are one too many.
  for (const std::string& text : std::vector<std::string>{"{}", " \t\r\n{}\r\n\n ", "[]", "null", "true", "false", "0", "-0.5e+10", "12E3",
        "\"\"", "[[[]]]", std::string(128, '[') + std::string(128, ']')}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(parse_strict_json(text).has_value());
  }
}

TEST(StrictJsonSyntax, DecodesStringsAndKeepsMembersAsWritten) {
  const auto value = parse_strict_json(
      R"({"b": "\u00e9\ud83d\ude00\n\/\\\"", "a": [1.50, -2], "b": null, "c": {"x": true}})");
  ASSERT_TRUE(value) << value.error().message;
  ASSERT_EQ(value->kind, StrictValue::Kind::Object);
  // The key b occurs twice and both members stay, in source order. Merging them here would keep a
  // record reader from reporting a duplicate field.
  ASSERT_EQ(value->members.size(), 4u);
  EXPECT_EQ(value->members[0].key, "b");
  EXPECT_EQ(value->members[0].value.text, "\xC3\xA9\xF0\x9F\x98\x80\n/\\\"");
  EXPECT_EQ(value->members[1].key, "a");
  ASSERT_EQ(value->members[1].value.elements.size(), 2u);
  // A number keeps its source spelling; as a double it would lose the final zero.
  EXPECT_EQ(value->members[1].value.elements[0].text, "1.50");
  EXPECT_EQ(value->members[2].key, "b");
  EXPECT_EQ(value->members[2].value.kind, StrictValue::Kind::Null);
  EXPECT_TRUE(value->members[3].value.members[0].value.boolean);
  // Where the value and its keys stand, for the record reader's messages.
  EXPECT_EQ(value->start, 0u);
  // Offsets start at 0 and key_end lies just past the closing quote: the brace is 0, the quotes
  // are 1 and 3, so the key ends at 4.
  EXPECT_EQ(value->members[0].key_end, 4u);
}

TEST(StrictJsonSyntax, ErrorWithoutPlaceIsTheBareMessage) {
  EXPECT_EQ(describe_error({"missing field `theme`", std::nullopt}, "{}"), "missing field `theme`");
}

}  // namespace
}  // namespace lumeno::config
