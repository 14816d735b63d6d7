// Reading synctex's answers: the prefixes, the last line winning, the number
// rules and the no-result messages, and the coordinates as synctex is given
// them.

#include "commands/synctex/synctex_output.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "commands/synctex/synctex_lookup.h"
#include "commands/synctex/synctex_messages.h"

namespace lumeno::synctex {
namespace {

// Both prefixes are written out in full, and a case appends the very output it fed in, so it also
// checks that synctex's text is quoted back unchanged, line feeds included.
const std::string kForwardNone = "synctex forward lookup failed — no results found. Output: ";
const std::string kInverseNone = "synctex inverse lookup failed — no results found. Output: ";

// Folds success and failure into one string, so a table needs a single expected column. A record
// starts with a brace and the errors expected here with a letter, so one can't pass for the other.
std::string forward_json(std::string_view output) {
  auto result = parse_forward_output(output);
  return result ? RecordJson(*result).dump() : result.error();
}

std::string inverse_json(std::string_view output) {
  auto result = parse_inverse_output(output);
  return result ? RecordJson(*result).dump() : result.error();
}

// One row of either parsing table. `name` goes into the failure trace and `output` is what synctex
// printed.
struct OutputCase {
  std::string name;
  std::string output;
  std::string expected;  // the record as JSON, or the error
};

// Values are kept by kind rather than by record, and the presence of a Page line alone decides
// whether there is a result. A page that can't be read becomes 1, and a missing or unreadable
// coordinate becomes 0.0 without spoiling its neighbours.
TEST(SynctexOutputParsing, ForwardTakesTheLastValueOfEachKind) {
  const std::string debian =
      "This is SyncTeX command line utility, version 1.5\nSyncTeX result begin\n"
      "Output:build/main.pdf\nPage:1\nx:171.128296\ny:134.764618\nh:133.768356\n"
      "v:134.764618\nW:343.711060\nH:6.918498\nbefore:\noffset:-1\nmiddle:\nafter:\n"
      "SyncTeX result end\n";
  // In the two-record case y stays 2 although x moves from 1 to 3, because the second record has
  // no y line to replace it. Case matters: `h` fills "h", while `H` fills "height". In the
  // no-break space case the literal is split before the 4 because 4 is a hexadecimal digit and
  // would be read as part of the \x83 escape.
  const std::vector<OutputCase> cases = {
      {"Debian's synctex 1.5", debian,
       R"({"page":1,"x":171.128296,"y":134.764618,"h":133.768356,"v":134.764618,)"
       R"("width":343.71106,"height":6.918498})"},
      {"two records: the last one's values", "Page:1\nx:1\ny:2\nPage:2\nx:3\n",
       R"({"page":2,"x":3.0,"y":2.0,"h":0.0,"v":0.0,"width":0.0,"height":0.0})"},
      {"a leading plus", "Page:+7\nx:+2.5\n",
       R"({"page":7,"x":2.5,"y":0.0,"h":0.0,"v":0.0,"width":0.0,"height":0.0})"},
      {"a page that is no number still counts", "Page:two\ny:-4.25\n",
       R"({"page":1,"x":0.0,"y":-4.25,"h":0.0,"v":0.0,"width":0.0,"height":0.0})"},
      {"a page past 32 bits", "Page:4294967296\n",
       R"({"page":1,"x":0.0,"y":0.0,"h":0.0,"v":0.0,"width":0.0,"height":0.0})"},
      {"the largest page", "Page:4294967295\n",
       R"({"page":4294967295,"x":0.0,"y":0.0,"h":0.0,"v":0.0,"width":0.0,"height":0.0})"},
      {"a negative page", "Page:-1\n",
       R"({"page":1,"x":0.0,"y":0.0,"h":0.0,"v":0.0,"width":0.0,"height":0.0})"},
      {"a bad coordinate is 0 alone", "Page:3\nx:12pt\nW:5e2\nH:nan\nh:1e999\n",
       R"({"page":3,"x":0.0,"y":0.0,"h":0.0,"v":0.0,"width":500.0,"height":0.0})"},
      {"blanks around lines and values, CRLF", "  \tPage:  9 \r\n  x:\t1.5  \r\n",
       R"({"page":9,"x":1.5,"y":0.0,"h":0.0,"v":0.0,"width":0.0,"height":0.0})"},
      {"no-break spaces are white space too",
       "\xC2\xA0Page:\xE2\x80\x83"
       "4\xC2\xA0\n",
       R"({"page":4,"x":0.0,"y":0.0,"h":0.0,"v":0.0,"width":0.0,"height":0.0})"},
      {"a later bad value overwrites a good one", "Page:5\nx:3\nPage:\nx:junk\n",
       R"({"page":1,"x":0.0,"y":0.0,"h":0.0,"v":0.0,"width":0.0,"height":0.0})"},
      {"a last line without a line feed", "Page:6",
       R"({"page":6,"x":0.0,"y":0.0,"h":0.0,"v":0.0,"width":0.0,"height":0.0})"},
      {"prefixes are case-sensitive", "page:3\nX:1\n", kForwardNone + "page:3\nX:1\n"},
      {"coordinates without a page", "x:1\ny:2\n", kForwardNone + "x:1\ny:2\n"},
      {"only the banner", "This is SyncTeX command line utility, version 1.5\n",
       kForwardNone + "This is SyncTeX command line utility, version 1.5\n"},
      {"nothing at all", "", kForwardNone},
  };
  for (const auto& c : cases) {
    // The cases share one EXPECT line, so the trace is what tells which row failed.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(forward_json(c.output), c.expected);
  }
}

// Here an Input line alone makes a result, even with an empty path. The line falls back to 1 and
// the column to 0, which is also how synctex's Column:-1 turns into 0.
TEST(SynctexOutputParsing, InverseTakesTheLastValueOfEachKind) {
  const std::vector<OutputCase> cases = {
      {"Debian's synctex 1.5, dot segment kept",
       "This is SyncTeX command line utility, version 1.5\nSyncTeX result begin\n"
       "Output:build/main.pdf\nInput:/tmp/p/./main.tex\nLine:3\nColumn:-1\nOffset:0\n"
       "Context:\nSyncTeX result end\n",
       R"({"file":"/tmp/p/./main.tex","line":3,"column":0})"},
      {"the last record wins", "Input:a.tex\nLine:3\nColumn:2\nInput:b.tex\nLine:9\n",
       R"({"file":"b.tex","line":9,"column":2})"},
      {"a leading plus", "Input:x.tex\nLine:+12\nColumn:+4\n",
       R"({"file":"x.tex","line":12,"column":4})"},
      {"a line that is no number", "Input:x.tex\nLine:abc\nColumn:1.5\n",
       R"({"file":"x.tex","line":1,"column":0})"},
      {"numbers past 32 bits", "Input:x.tex\nLine:99999999999\nColumn:4294967296\n",
       R"({"file":"x.tex","line":1,"column":0})"},
      {"an empty input still counts", "Input:\n", R"({"file":"","line":1,"column":0})"},
      {"blanks inside the path stay", "  Input:  /a b/c d.tex  \r\n",
       R"({"file":"/a b/c d.tex","line":1,"column":0})"},
      {"line and column without an input", "Line:3\nColumn:1\n",
       kInverseNone + "Line:3\nColumn:1\n"},
      {"prefixes are case-sensitive", "input:a.tex\n", kInverseNone + "input:a.tex\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(inverse_json(c.output), c.expected);
  }
}

TEST(SynctexOutputParsing, QuotesTheFirst500CharactersOfTheOutput) {
  // 499 ASCII characters, then two-byte characters: the cut falls after the
  // first of them, never inside one.
  const std::string output = std::string(499, 'a') + "\xC3\xA9\xC3\xA9\n";
  // The output has 502 characters: 499 letters, two accented ones and the line feed. The limit
  // counts characters, not bytes, so the quoted 500 take up 501 bytes.
  EXPECT_EQ(synctex_no_result("forward", output),
            kForwardNone + std::string(499, 'a') + "\xC3\xA9");
  // Output under the limit is quoted whole, and its CRLF isn't trimmed.
  EXPECT_EQ(synctex_no_result("inverse", "short\r\n"), kInverseNone + "short\r\n");
  EXPECT_EQ(synctex_run_failure("No such file or directory (os error 2)"),
            "Failed to run synctex: No such file or directory (os error 2)");
}

TEST(SynctexNumbers, ReadsUnsignedValuesStrictly) {
  struct Case {
    std::string text;
    std::optional<std::uint32_t> expected;
  };
  // 4294967295 is the largest 32-bit value, so the next number up has to come back empty rather
  // than wrap round to 0.
  const std::vector<Case> cases = {
      {"0", 0u},
      {"42", 42u},
      {"+42", 42u},
      {"007", 7u},
      {"4294967295", 4294967295u},
      {"4294967296", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-1", std::nullopt},
      {"-0", std::nullopt},
      {"++1", std::nullopt},
      {"1.0", std::nullopt},
      {"1 2", std::nullopt},
      {"0x10", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(read_unsigned_value(c.text), c.expected);
  }
}

// JSON has no form for NaN or infinity, so both words are refused, and so is 1e400, which lies
// beyond a double's range. Hexadecimal floats, a decimal comma and trailing units are refused too.
TEST(SynctexNumbers, ReadsDecimalValuesAndRefusesWhatJsonCannotCarry) {
  struct Case {
    std::string text;
    std::optional<double> expected;
  };
  const std::vector<Case> cases = {
      {"1.5", 1.5},
      {"-2", -2.0},
      {"+3.25", 3.25},
      {".5", 0.5},
      {"5.", 5.0},
      {"1e3", 1000.0},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"+-1", std::nullopt},
      {"1,5", std::nullopt},
      {"12pt", std::nullopt},
      {"nan", std::nullopt},
      {"inf", std::nullopt},
      {"1e400", std::nullopt},
      {"0x1p3", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Exact comparison is sound here because the expected numbers all have an exact binary form.
    EXPECT_EQ(read_decimal_value(c.text), c.expected);
  }
}

// The text has no exponent and no needless ".0", unlike the JSON records above, where 3 is written
// 3.0.
TEST(SynctexNumbers, WritesCoordinatesInTheShortestPlainForm) {
  struct Case {
    double value;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {100.0, "100"},
      {72.5, "72.5"},
      {0.5, "0.5"},
      {-3.25, "-3.25"},
      {0.1, "0.1"},
      {171.128296, "171.128296"},
      {1e21, "1000000000000000000000"},
      {1.5e-7, "0.00000015"},
      {0.0, "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(coordinate_text(c.value), c.expected);
  }
  // The largest double is about 1.8e308, which takes 309 digits before the point. A length of
  // exactly 309 therefore leaves no room for a sign, a point or an exponent, and reading the text
  // back must give the same double.
  const double largest = std::numeric_limits<double>::max();
  EXPECT_EQ(coordinate_text(largest).size(), 309u);
  EXPECT_EQ(std::stod(coordinate_text(largest)), largest);
}

}  // namespace
}  // namespace lumeno::synctex
