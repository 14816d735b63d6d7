// What parse_bibtex returns for a .bib file: the values citation completion
// shows, after abbreviations and concatenation; a malformed entry left out,
// and the whole-file failure when no entry is left.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bibtex_test_support.h"
#include "commands/bibtex/parse_bibtex.h"

namespace lumeno {
namespace {

using bibtex_test::as_json;
using bibtex_test::ScratchFolder;

// One .bib text and the entries it must give, each written as key, type, title, author and year.
// The tests that expect success pass lists of these to expect_entries, which writes each text to a
// real file, runs parse_bibtex on it and compares the outcome; the tests that expect failure use
// tables of their own and compare the error text. An empty string in an expected entry stands for
// a tag that is missing, empty or left out.
struct ParseCase {
  const char* name;
  std::string text;
  std::vector<BibEntry> expected;
};

// Runs the cases in order, each written under the same file name. Both sides go through as_json,
// so one comparison covers all fields of all entries.
void expect_entries(const std::vector<ParseCase>& cases) {
  const ScratchFolder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto parsed = parse_bibtex(folder.write("refs.bib", c.text));
    // A failed ASSERT returns from this helper, which also keeps *parsed from being read when
    // there is no value. The remaining cases of the table are then not run, whereas a mismatch in
    // the entries below lets the loop go on.
    ASSERT_TRUE(parsed) << parsed.error();
    EXPECT_EQ(as_json(*parsed), as_json(c.expected));
  }
}

TEST(BibtexParse, TakesKeyTypeTitleAuthorAndYearOfEachEntry) {
  // Letter case is treated differently by part: "@ARTICLE{alpha" gives the type "article", and
  // "TITLE" counts as a repeat of "title", but the key "Zeta:2001/b-c.d" comes back unchanged. An
  // empty file is a success with no entries, not an error. Text outside entries may even hold a
  // lone closing brace, and a leading byte-order mark is accepted.
  expect_entries({
      {"empty file", "", {}},
      {"tag names in any case, a number as a bare value",
       "@Article{ref1, Title = {A Study}, AUTHOR = {Author Name}, year = 2020}",
       {{"ref1", "article", "A Study", "Author Name", "2020"}}},
      {"missing tags give empty strings", "@misc{m1, title = {Only a title}}",
       {{"m1", "misc", "Only a title", "", ""}}},
      {"a key alone, and a trailing comma", "@misc{bare}\n@book{trailing, year = {1999},}",
       {{"bare", "misc", "", "", ""}, {"trailing", "book", "", "", "1999"}}},
      {"entries in file order, keys keep their case and punctuation",
       "@book{Zeta:2001/b-c.d, title=\"Z\"}\n@ARTICLE{alpha, title={A}}",
       {{"Zeta:2001/b-c.d", "book", "Z", "", ""}, {"alpha", "article", "A", "", ""}}},
      {"parentheses delimit an entry", "@book(paren, title = {In (parens)}, year = 1990)",
       {{"paren", "book", "In (parens)", "", "1990"}}},
      {"of a repeated tag the first value counts",
       "@book{twice, title = {First}, TITLE = {Second}}", {{"twice", "book", "First", "", ""}}},
      {"text between entries is ignored",
       "This file lists my papers.\n% Last edited: yesterday\n@misc{a, year = 1}\nstray } text\n"
       "@misc{b, year = 2}",
       {{"a", "misc", "", "", "1"}, {"b", "misc", "", "", "2"}}},
      {"UTF-8 text and a byte-order mark",
       "\xEF\xBB\xBF@book{b\xC3\xA9, author = {J\xC3\xB6rg M\xC3\xBCller}, title = \"\xE6\x97\xA5\"}",
       {{"b\xC3\xA9", "book", "\xE6\x97\xA5", "J\xC3\xB6rg M\xC3\xBCller", ""}}},
  });
}

TEST(BibtexParse, KeepsInnerBracesAndLatexButCompressesWhiteSpace) {
  // Only the outermost delimiters are removed from a value. A quoted value ends at a quote outside
  // any braces, so in "Say {"}hello{"} {twice}" the two inner quotes are plain text. Runs of
  // spaces, tabs and line ends become one space and the ends are trimmed: "  A long", a line
  // break, a tab and "   title  " give "A long title". LaTeX commands stay as they were typed.
  expect_entries({
      {"nested braces stay in the text",
       "@article{n, title = {The {RNA} {W{o}rld} of {\\TeX}}}",
       {{"n", "article", "The {RNA} {W{o}rld} of {\\TeX}", "", ""}}},
      {"no LaTeX conversion", "@article{l, author = {M{\\\"u}ller, J. and Smith, K.}}",
       {{"l", "article", "", "M{\\\"u}ller, J. and Smith, K.", ""}}},
      {"a quote inside braces does not end a quoted value",
       "@article{q, title = \"Say {\"}hello{\"} {twice}\"}",
       {{"q", "article", "Say {\"}hello{\"} {twice}", "", ""}}},
      {"a title wrapped over lines reads as one line",
       "@article{w,\r\n  title = {  A long\r\n\t   title  },\n  author = \"  Ann \"}",
       {{"w", "article", "A long title", "Ann", ""}}},
      {"empty values", "@article{e, title = {}, author = \"\"}", {{"e", "article", "", "", ""}}},
  });
}

TEST(BibtexParse, ExpandsAbbreviationsMonthsAndConcatenation) {
  // Abbreviations are resolved while the file is read from top to bottom, so the order of
  // definitions matters: the entry "early" uses "later" before its @string and gets an empty
  // title, while "late" gets "L". Month names behave like abbreviations defined beforehand, which
  // is why an @string for jan can replace "January" with "Jan.". Parts joined by "#" are put
  // together without a separator: "A", B, 12, s and " end" give "AB12S end".
  expect_entries({
      {"an @string is substituted",
       "@string{pub = {Example Press}}\n"
       "@book{b1, title = \"Printed by \" # pub, publisher = pub}",
       {{"b1", "book", "Printed by Example Press", "", ""}}},
      {"abbreviation names ignore case",
       "@STRING{Jour = \"J. Examples\"}\n@article{a, title = jOUR}",
       {{"a", "article", "J. Examples", "", ""}}},
      {"all four kinds of part joined",
       "@string{s = {S}}\n@misc{c, title = \"A\" # {B} # 12 # s # \" end\"}",
       {{"c", "misc", "AB12S end", "", ""}}},
      {"an @string built from others, in parentheses",
       "@string(first = \"Ada\")\n@string{full = first # \" Lovelace\"}\n@misc{p, author = full}",
       {{"p", "misc", "", "Ada Lovelace", ""}}},
      {"the twelve months expand to their English names",
       "@misc{m, title = jan # \",\" # feb # \",\" # mar # \",\" # apr # \",\" # may # \",\" # jun "
       "# \",\" # jul # \",\" # aug # \",\" # sep # \",\" # oct # \",\" # nov # \",\" # dec, "
       "year = DEC # \" 2020\", month = jan}",
       {{"m", "misc",
         "January,February,March,April,May,June,July,August,September,October,November,December",
         "", "December 2020"}}},
      {"a later @string replaces an earlier one, a month included",
       "@string{v = {old}}\n@string{v = {new}}\n@string{jan = {Jan.}}\n"
       "@misc{r, title = v, year = jan}",
       {{"r", "misc", "new", "", "Jan."}}},
      {"an abbreviation is known only after its definition",
       "@misc{early, title = later}\n@string{later = {L}}\n@misc{late, title = later}",
       {{"early", "misc", "", "", ""}, {"late", "misc", "L", "", ""}}},
  });
}

TEST(BibtexParse, LeavesOutTagsThatUseUndefinedAbbreviations) {
  // An undefined abbreviation is not a syntax error: the entry stays and only the affected tag is
  // lost. No partial text is kept, so {Known } # unknown gives an empty title, not "Known". The
  // same holds for an @string: "bad" is never defined, so using it spoils a title in turn, and a
  // redefinition of "t" that fails leaves the earlier "Kept" in force.
  expect_entries({
      {"a bare undefined word",
       "@article{u, title = undefinedmacro, author = {Ann}, year = 2001}",
       {{"u", "article", "", "Ann", "2001"}}},
      {"an undefined part spoils the whole concatenation",
       "@article{u, title = {Known } # unknown, year = 2001}",
       {{"u", "article", "", "", "2001"}}},
      {"an @string that uses one stays undefined",
       "@string{bad = nowhere # {x}}\n@article{u, title = bad, author = {Ann}}",
       {{"u", "article", "", "Ann", ""}}},
      {"the earlier definition survives a spoilt redefinition",
       "@string{t = {Kept}}\n@string{t = nowhere}\n@article{u, title = t}",
       {{"u", "article", "Kept", "", ""}}},
  });
}

TEST(BibtexParse, SkipsStringPreambleAndCommentInAnyCase) {
  // A braced @comment is skipped up to its matching brace, so the @article nested inside never
  // becomes an entry. Without a delimiter, @comment swallows nothing beyond its own text, and the
  // @misc on the next line is still read. The @string before the entry yields no entry itself, but
  // its value still reaches the title as "x".
  expect_entries({
      {"only regular entries are returned",
       "@string{s = {x}}\n@PREAMBLE{\"\\newcommand{\\x}{y}\" # s}\n@Comment{anything}\n"
       "@article{kept, title = s}\n@STRING{t = {y}}\n@preamble(\"z\")",
       {{"kept", "article", "x", "", ""}}},
      {"a commented-out entry stays out",
       "@comment{@article{hidden, title = {Gone}}}\n@misc{shown}",
       {{"shown", "misc", "", "", ""}}},
      {"a bare @comment is just a word",
       "@comment this line is ignored\n@misc{shown}", {{"shown", "misc", "", "", ""}}},
      {"an undefined abbreviation in a preamble is no error",
       "@preamble{nowhere}\n@misc{shown}", {{"shown", "misc", "", "", ""}}},
  });
}

// A text that must fail as a whole. The expected message leaves out the prefix "Failed to parse
// BibTeX: ", which the test adds.
struct FailureCase {
  const char* name;
  std::string text;
  std::string expected;
};

// BibTeX warns about such text and goes on; one "@" in a comment must not
// cost the project every citation of the file.
TEST(BibtexParse, AStrayAtSignOrAMalformedEntryCostsOnlyItself) {
  // Each text has a syntax error next to at least one good entry, and the parse must succeed with
  // just the good ones. In the first case "@example" reads like an entry type, but a dot follows
  // where "{" or "(" is required, so it is dropped and the @article on the next line is still
  // found. Entries before the bad one are kept, and so are those after it.
  expect_entries({
      {"an e-mail address in a comment line",
       "% questions to ada@example.com\n@article{a, title = {A}}",
       {{"a", "article", "A", "", ""}}},
      {"an \"@\" in text between entries",
       "@misc{a, year = 1}\nsee @ the end\n@misc{b, year = 2}",
       {{"a", "misc", "", "", "1"}, {"b", "misc", "", "", "2"}}},
      {"an entry without a comma after its key",
       "@misc{a, year = 1}\n@article{bad title = {X}}\n@misc{b, year = 2}",
       {{"a", "misc", "", "", "1"}, {"b", "misc", "", "", "2"}}},
      {"an entry with a missing value",
       "@misc{bad, title = , year = 1}\n@misc{b, year = 2}", {{"b", "misc", "", "", "2"}}},
      {"an entry that never closes, at the end",
       "@misc{a, year = 1}\n@misc{open, title = {A Study}\n", {{"a", "misc", "", "", "1"}}},
      {"an @string that fails defines nothing",
       "@string{pub {X}}\n@misc{a, publisher = pub, year = 1}", {{"a", "misc", "", "", "1"}}},
  });
}

// With no entry left, the file fails with its first error.
TEST(BibtexParse, RejectsTheWholeFileWithTheLineAndColumnOfASyntaxError) {
  // Lines and columns count from 1, and the position is that of the first character that does not
  // fit, after white space is skipped: in "@article{k title" the key is at column 10 and the error
  // at column 12, where "title" starts. An unexpected end names two places, where the text ran out
  // and where the unclosed part began. Columns count characters: the two-byte letter in the
  // "M\xC3\xBCller" case is one column, so "year" is at 30, not 31. "\r\n" is one line end.
  const std::vector<FailureCase> cases = {
      {"unbalanced brace: the entry never closes", "\n@Article{ref1, title = {A Study}\n",
       "line 3, column 1: unexpected end of file: the entry that begins at line 2, column 1 is "
       "not closed"},
      {"a braced value that never closes", "@article{k,\n  title = {A {Study}",
       "line 2, column 21: unexpected end of file: the braced value that begins at line 2, "
       "column 11 is not closed"},
      {"a quoted value that never closes", "@article{k, title = \"A Study\n",
       "line 2, column 1: unexpected end of file: the quoted value that begins at line 1, "
       "column 21 is not closed"},
      {"a closing brace too many inside quotes", "@article{k, title = \"A } B\"}",
       "line 1, column 24: unbalanced \"}\" in a quoted value"},
      {"no equals sign", "@article{k,\n  title {A}}",
       "line 2, column 9: expected \"=\" after the field name"},
      {"no comma between fields", "@article{k, title = {A}\n  year = 2020}",
       "line 2, column 3: expected \",\" or \"}\" after a field value"},
      {"no comma after the key", "@article{k title = {A}}",
       "line 1, column 12: expected \",\" or \"}\" after the citation key"},
      {"no key", "@article{, title = {A}}", "line 1, column 10: expected a citation key"},
      {"no opening delimiter", "@article k, title = {A}}",
       "line 1, column 10: expected \"{\" or \"(\" after the entry type"},
      {"no entry type", "mail me @ {home}", "line 1, column 11: expected an entry type after \"@\""},
      {"no value", "@article{k, title = , year = 1}",
       "line 1, column 21: expected a value: a braced or quoted text, a number or an abbreviation"},
      {"nothing after \"#\"", "@article{k, title = {A} # }",
       "line 1, column 27: expected a value: a braced or quoted text, a number or an abbreviation"},
      {"a field name is missing", "@article{k, = {A}}", "line 1, column 13: expected a field name"},
      {"parentheses closed by a brace", "@book(k, title = {A}}",
       "line 1, column 21: expected \",\" or \")\" after a field value"},
      {"a number run into letters", "@book{k, year = 2020a}",
       "line 1, column 21: expected \",\" or \"}\" after a field value"},
      {"an @string without equals sign", "@string{pub {X}}",
       "line 1, column 13: expected \"=\" after the abbreviation name"},
      {"an @string with two definitions", "@string{a = {A}, b = {B}}",
       "line 1, column 16: expected \"}\" after the @string definition"},
      {"a @comment that never closes", "@comment{ {unbalanced }",
       "line 1, column 24: unexpected end of file: the @comment that begins at line 1, column 9 "
       "is not closed"},
      {"columns count characters, not bytes", "@article{k, title = \"M\xC3\xBCller\" year}",
       "line 1, column 30: expected \",\" or \"}\" after a field value"},
      {"Windows line ends", "% notes\r\n\r\n@misc{b,,}",
       "line 3, column 9: expected a field name"},
      {"the first of several errors", "@misc{a,,}\n@misc{b title}",
       "line 1, column 9: expected a field name"},
  };
  const ScratchFolder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto parsed = parse_bibtex(folder.write("broken.bib", c.text));
    // When the parse wrongly succeeds, the entries are printed. The ASSERT also returns, so
    // error() below is read only when there is an error.
    ASSERT_FALSE(parsed) << as_json(*parsed);
    EXPECT_EQ(parsed.error(), "Failed to parse BibTeX: " + c.expected);
  }
}

// Failures before parsing have a prefix of their own, "Failed to read " and the path, so they can
// be told from syntax errors. Invalid UTF-8 belongs to this group: the byte FC in the latin1 case
// makes the whole file unreadable instead of being replaced by U+FFFD, as is done for file names
// in find_bib_files.
TEST(BibtexParseRead, FailsWithThePathAndTheSystemsText) {
  const ScratchFolder folder;
  struct ReadCase {
    const char* name;
    std::string path;
    std::string expected_error;
  };
  // The file real.bib exists and holds a valid entry, so a path cut off at the NUL would parse
  // successfully and fail the check below. The explicit length 2 keeps the NUL and the "x" in the
  // string.
  const std::vector<ReadCase> cases = {
      {"missing file", (folder.path() / "absent.bib").string(),
       "No such file or directory (os error 2)"},
      {"a folder", folder.make_folder("folder.bib").string(), "Is a directory (os error 21)"},
      {"bytes of a single-byte code page",
       folder.write("latin1.bib", "@book{k, author = {M\xFCller}}").string(),
       "stream did not contain valid UTF-8"},
      // The system would stop at the NUL and read some other file.
      {"a NUL inside the path", folder.write("real.bib", "@misc{k}").string() + std::string("\0x", 2),
       "Invalid argument (os error 22)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto parsed = parse_bibtex(c.path);
    ASSERT_FALSE(parsed);
    // The path is repeated in full as it was given, in the last case with the NUL inside, since
    // std::string compares by length and does not stop there.
    EXPECT_EQ(parsed.error(), "Failed to read " + c.path + ": " + c.expected_error);
  }
}

}  // namespace
}  // namespace lumeno
