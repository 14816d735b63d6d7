// Abbreviations can double in size with every @string, so expansion is capped
// per value and per file; going over is a parse error, never an exhausted
// memory.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "bibtex_test_support.h"
#include "commands/bibtex/bibtex_parser.h"
#include "commands/bibtex/parse_bibtex.h"

namespace lumeno {
namespace {

using bibtex_test::ScratchFolder;

// @string s0 holds 16 bytes and each of s1..s16 doubles the one before, so s16
// is exactly 1 MiB.
std::string doubling_strings() {
  std::string text = "@string{s0 = \"0123456789abcdef\"}\n";
  for (int i = 1; i <= 16; ++i) {
    text += "@string{s" + std::to_string(i) + " = s" + std::to_string(i - 1) + " # s" +
            std::to_string(i - 1) + "}\n";
  }
  return text;
}

TEST(BibtexExpansionLimits, AValueMayReachOneMebibyteButNotMore) {
  const ScratchFolder folder;
  const std::string strings = doubling_strings();

  const auto at_limit = parse_bibtex(folder.write("at.bib", strings + "@misc{big, title = s16}\n"));
  ASSERT_TRUE(at_limit) << at_limit.error();
  ASSERT_EQ(at_limit->size(), 1u);
  EXPECT_EQ((*at_limit)[0].title.size(), std::size_t{1} << 20);

  const auto over = parse_bibtex(folder.write("over.bib", strings + "@string{s17 = s16 # s16}\n"));
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error(),
            "Failed to parse BibTeX: line 18, column 21: the value is longer than 1048576 bytes "
            "after abbreviations are expanded");
}

TEST(BibtexExpansionLimits, AFileMayNotExpandWithoutEnd) {
  const ScratchFolder folder;
  // Each entry copies in 1 MiB; the file's allowance is 64 MiB plus twice its size.
  std::string text = doubling_strings();
  for (int i = 0; i < 80; ++i) text += "@misc{e" + std::to_string(i) + ", title = s16}\n";
  const auto parsed = parse_bibtex(folder.write("bomb.bib", text));
  ASSERT_FALSE(parsed);
  const std::string budget = std::to_string((std::size_t{64} << 20) + 2 * text.size());
  EXPECT_TRUE(parsed.error().starts_with("Failed to parse BibTeX: line ")) << parsed.error();
  EXPECT_TRUE(parsed.error().ends_with(": abbreviations expand to more than " + budget +
                                       " bytes in this file"))
      << parsed.error();
}

TEST(BibtexExpansionLimits, CountsExpandedTextAgainstBothLimits) {
  const bibtex::ExpansionLimits limits{.max_value_bytes = 100, .expansion_budget_bytes = 50};
  struct LimitCase {
    const char* name;
    std::string text;
    std::string expected_error;  // empty: parses
  };
  const std::string ten = "@string{a = \"0123456789\"}\n";
  const std::string five_uses = "@misc{e1, title = a}\n@misc{e2, title = a}\n@misc{e3, title = a}\n"
                                "@misc{e4, title = a}\n@misc{e5, title = a}\n";
  const std::vector<LimitCase> cases = {
      {"the budget used up exactly", ten + five_uses, ""},
      {"one expansion beyond the budget", ten + five_uses + "@misc{e6, title = a}",
       "line 7, column 19: abbreviations expand to more than 50 bytes in this file"},
      {"literal text is not charged to the budget",
       "@misc{l1, title = {" + std::string(100, 'x') + "}}\n@misc{l2, title = {" +
           std::string(100, 'y') + "}}",
       ""},
      {"a literal value over the value limit", "@misc{l, title = {" + std::string(101, 'x') + "}}",
       "line 1, column 18: the value is longer than 100 bytes after abbreviations are expanded"},
      {"white space counts as it is stored",
       "@misc{l, title = {" + std::string(98, 'x') + std::string(50, ' ') + "y}}", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto parsed = bibtex::parse_bibtex_text(c.text, limits);
    if (c.expected_error.empty()) {
      EXPECT_TRUE(parsed) << parsed.error();
    } else {
      ASSERT_FALSE(parsed);
      EXPECT_EQ(parsed.error(), c.expected_error);
    }
  }
}

// The parser must hold nothing between calls: every parse has its own
// abbreviations and its own budget, also when several run at once.
TEST(BibtexExpansionLimits, ParsesRunningAtOnceShareNothing) {
  constexpr int kParses = 8;
  // What each thread saw: "ok", or the first wrong result.
  std::vector<std::string> outcomes(kParses, "ok");
  std::vector<std::jthread> threads;
  for (int i = 0; i < kParses; ++i) {
    threads.emplace_back([&outcomes, i] {
      const std::string expected = "parse " + std::to_string(i);
      const std::string text = "@string{who = {" + expected + "}}\n" + std::string(2000, '%') +
                               "\n@misc{k, title = who}";
      for (int round = 0; round < 50; ++round) {
        const auto parsed = bibtex::parse_bibtex_text(text);
        if (!parsed) {
          outcomes[static_cast<std::size_t>(i)] = parsed.error();
          return;
        }
        if (parsed->size() != 1 || (*parsed)[0].tags.size() != 1 ||
            (*parsed)[0].tags[0].value != expected) {
          outcomes[static_cast<std::size_t>(i)] = "wrong entries in round " + std::to_string(round);
          return;
        }
      }
    });
  }
  threads.clear();
  for (int i = 0; i < kParses; ++i) {
    EXPECT_EQ(outcomes[static_cast<std::size_t>(i)], "ok") << "parse " << i;
  }
}

}  // namespace
}  // namespace lumeno
