// The page's calls are read by our own JSON reader; it must make the same
// values as the JSON library's reader, and refuse the same texts.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "lib/json.h"
#include "lib/json_reader.h"
#include "lib/json_text.h"

namespace lumeno {
namespace {

// What the library makes of the text: the value, or nothing when it refuses it.
std::optional<Json> library_reading(const std::string& text) {
  try {
    return Json::parse(text);
  } catch (const Json::exception&) {
    return std::nullopt;
  }
}

void expect_same_reading(const std::string& text) {
  SCOPED_TRACE(::testing::Message() << "text: [" << text << "]");
  const auto ours = read_json_value(text);
  const auto theirs = library_reading(text);
  ASSERT_EQ(ours.has_value(), theirs.has_value());
  if (!theirs) return;
  EXPECT_EQ(*ours, *theirs);
  // Equal values may still differ in kind (2 against 2.0, unsigned against
  // signed); the written text shows the kind.
  EXPECT_EQ(ours->dump(), theirs->dump());
}

const std::vector<std::string> kTexts = {
    // values of every kind, blanks around and inside
    R"({"cmd":"lsp_did_change","args":{"uri":"file:///p/a.tex","version":3,"text":"x"}})",
    " \t\r\n[ 1 , -2 , 3.5 , -0 , 0 , 1e3 , 1E-2 , -1.25e+2 , true , false , null ] \n",
    R"({"a":{"b":[[],{},[{}]]},"":""})",
    R"({"k":1,"k":2})",  // a repeated key keeps its last value
    // numbers at the edges of their kinds
    "18446744073709551615", "18446744073709551616", "-9223372036854775808", "-9223372036854775809",
    "123456789012345678901234567890", "1e308", "1e309", "-1e309", "1e-400", "4.9e-324", "0.1",
    "01", "-", "+1", ".5", "1.", "1.e2", "1e", "1e+", "--1", "-a", "0x10", "NaN", "Infinity",
    // strings: escapes, non-ASCII, refusals
    R"("plain")", R"("q\"b\\s\/f\bf\fn\nr\rt\t")", R"("\u0041\u00e9\u20ac\ud83d\ude00")",
    R"("\u0000")", R"("\uD83D\uDE00")", "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\"",
    R"("\ud800")", R"("\ud800x")", R"("\ud800\u0041")", R"("\udc00")", R"("\u12")", R"("\u12g4")",
    R"("\u-123")", R"("\u+123")", R"("\x")", R"("\)", "\"tab\there\"", "\"nl\nhere\"",
    std::string("\"nul\0byte\"", 10), "\"\x7f\"", "\"\xC3\"", "\"\xC3\x28\"", "\"\xED\xA0\x80\"",
    "\"\xF4\x90\x80\x80\"", "\"\xC0\xAF\"", "\"\xFF\"", "\"unterminated", "\"",
    // structure
    "", " ", "{", "}", "[", "]", "[1,]", "[,1]", "[1 2]", "{\"a\"}", "{\"a\":}", "{\"a\":1,}", "{a:1}",
    "{\"a\":1 \"b\":2}", "[1]]", "{}{}", "1 2", "tru", "truex", "nul", "nulll", "falsey", "True",
    "\xEF\xBB\xBF{\"bom\":1}", "\xEF\xBB{}", std::string("[1]\0", 4), "\"a\" x",
};

TEST(JsonReader, ReadsAndRefusesAsTheLibrary) {
  for (const auto& text : kTexts) expect_same_reading(text);
}

// Texts one edit away from valid ones: a byte replaced, dropped or doubled.
TEST(JsonReader, ReadsAndRefusesAsTheLibraryAfterSmallEdits) {
  const std::string alphabet = "{}[]\",:\\/u0123456789abcdefEe.-+ \ntrufalsn\xC3\xA9\xED\xA0\x80\x01";
  std::mt19937 random(20261217);
  for (const auto& text : kTexts) {
    if (text.empty()) continue;
    for (int edit = 0; edit < 200; ++edit) {
      std::string edited = text;
      const std::size_t at = random() % edited.size();
      switch (random() % 3) {
        case 0: edited[at] = alphabet[random() % alphabet.size()]; break;
        case 1: edited.erase(at, 1); break;
        default: edited.insert(at, 1, edited[at]); break;
      }
      expect_same_reading(edited);
    }
  }
}

TEST(JsonReader, SaysWhyATextWasRefused) {
  struct Case {
    const char* name;
    std::string text;
    JsonReadFailure failure;
  };
  const std::vector<Case> cases = {
      {"high surrogate alone", R"(["a\ud800b"])", JsonReadFailure::lone_surrogate},
      {"high surrogate then another escape", R"(["\ud800\n"])", JsonReadFailure::lone_surrogate},
      {"low surrogate alone", R"("\udfff")", JsonReadFailure::lone_surrogate},
      {"nested too deep", std::string(129, '[') + std::string(129, ']'), JsonReadFailure::nested_too_deep},
      {"broken", "[1,", JsonReadFailure::not_json},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    const auto read = read_json_value(each.text);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), each.failure);
  }
  const std::string deepest = std::string(128, '[') + std::string(128, ']');
  EXPECT_TRUE(read_json_value(deepest)) << "128 levels are allowed";
}

// A long document's text, as each key sends it, with every kind of escape.
TEST(JsonReader, ALongTextComesBackWhole) {
  std::string text;
  for (int line = 0; line < 5000; ++line) {
    text += "Line " + std::to_string(line) + " \\emph{caf\xC3\xA9} \"quoted\"\t$x^2$ \xF0\x9F\x98\x80 % note\n";
  }
  std::string call = R"({"cmd":"lsp_did_change","args":{"text":)";
  append_json_string(call, text);
  call += "}}";
  const auto read = read_json_value(call);
  ASSERT_TRUE(read);
  EXPECT_EQ((*read)["args"]["text"], text);
}

}  // namespace
}  // namespace lumeno
