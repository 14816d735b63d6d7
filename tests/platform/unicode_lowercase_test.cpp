/*
 * Feeds UTF-8 strings through lowercase_utf8 and compares the results byte for byte. The table
 * mixes plain one-to-one mappings with the harder rules: a letter that turns into two code points,
 * a sigma whose form depends on its neighbours, and bytes that are not UTF-8.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/unicode_lowercase.h"

namespace lumeno::platform {
namespace {

struct LowercaseCase {
  const char* name;
  std::string text;
  std::string lower;
};

TEST(UnicodeLowercase, LowerCasesWithFullUnicodeRules) {
  // Sigma takes its word-final form when a letter comes before it and none follows, with ignorable
  // characters skipped. So ΑΣ-draft ends in ς, while Σ alone has no letter before it and gives σ.
  // "A\xFF" is split from "B" because B is a hex digit and would be read as part of the escape.
  const std::vector<LowercaseCase> cases = {
      {"ASCII", "Main-File_2.TEX", "main-file_2.tex"},
      {"Latin-1", "\xC3\x89T\xC3\xA9", "\xC3\xA9t\xC3\xA9"},  // ÉTé
      {"capital I with dot becomes i and a combining dot", "\xC4\xB0stanbul",
       "i\xCC\x87stanbul"},                                             // İstanbul
      {"sigma ending a word", "\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3",       // ΟΔΟΣ
       "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82"},                             // οδος
      {"sigma inside a word", "\xCE\xA3\xCE\x91", "\xCF\x83\xCE\xB1"},  // ΣΑ -> σα
      {"sigma alone", "\xCE\xA3", "\xCF\x83"},                          // Σ -> σ
      {"sigma before a hyphen", "\xCE\x91\xCE\xA3-draft", "\xCE\xB1\xCF\x82-draft"},
      // A full stop is case-ignorable, so the letter after it counts.
      {"sigma before a full stop and a letter", "\xCE\x91\xCE\xA3.tex", "\xCE\xB1\xCF\x83.tex"},
      {"sigma before an ignorable apostrophe then a letter", "\xCE\x91\xCE\xA3'\xCE\x91",
       "\xCE\xB1\xCF\x83'\xCE\xB1"},
      {"four-byte letters", "\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},  // Deseret
      {"letter-like numbers", "\xE2\x85\xA0", "\xE2\x85\xB0"},        // Roman numeral one
      {"Cherokee", "\xE1\x8E\xA0", "\xEA\xAD\xB0"},
      {"Georgian Mtavruli", "\xE1\xB2\x90", "\xE1\x83\x90"},
      {"titlecase digraph", "\xC7\x85", "\xC7\x86"},  // ǅ -> ǆ
      {"no lower case of its own", "\xE6\x97\xA5\xE6\x9C\xAC", "\xE6\x97\xA5\xE6\x9C\xAC"},
      {"bytes that are not UTF-8",
       "A\xFF"
       "B",
       "a\xEF\xBF\xBD"
       "b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(lowercase_utf8(c.text), c.lower);
  }
}

}  // namespace
}  // namespace lumeno::platform
