// SyncTeX lookups end to end: where the synctex program is found, how it is
// run and what its failures give, with stand-in scripts, and a real round
// trip through Debian's pdflatex and synctex.

#include "commands/synctex/synctex_lookup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "commands/synctex/find_synctex.h"
#include "commands/synctex/source_path.h"
#include "commands/synctex/synctex_commands.h"
#include "texlive_test_support.h"

namespace lumeno {
namespace {

using toolchain_test::CommandCaller;
using toolchain_test::Scratch;

// Both texts are compared in full, so a change of wording in the lookup has to be made here too.
const std::string kNotFound = "synctex binary not found in TeX Live installation";
// The output of synctex follows this prefix unaltered, final newline included, so each test adds
// what it expects the program to have printed.
const std::string kInverseNone = "synctex inverse lookup failed — no results found. Output: ";

// An environment whose detection finds exactly the folders in `path`.
platform::Environment environment_with_path(const Scratch& home, const std::string& path) {
  // Starts from an empty environment rather than the current one, so a TeX Live in the PATH of the
  // machine running the test is not picked up by accident.
  platform::Environment environment;
  environment.set("HOME", home.path());
  environment.set("PATH", path);
  return environment;
}

// A TeX Live bin folder of stand-ins: pdflatex for detection, and a synctex
// that answers with the given script.
std::string stub_bin(const Scratch& scratch, const std::string& folder,
                     const std::string& synctex_script) {
  const std::string bin = scratch.folder(folder);
  // Detection needs a pdflatex in the folder, so a folder holding synctex alone would not do as
  // the detected one.
  scratch.script(folder + "/pdflatex", "echo 'pdfTeX (TeX Live stand-in)'");
  scratch.script(folder + "/synctex", synctex_script);
  return bin;
}

TEST(SynctexLocate, UsesTheGivenFolderElseTheDetectedOne) {
  Scratch scratch;
  const std::string given = stub_bin(scratch, "given/bin", "exit 0");
  const std::string detected = stub_bin(scratch, "detected/bin", "exit 0");
  const std::string without = scratch.folder("without/bin");
  // The file has the right name but cannot be run, so finding a file called synctex must not be
  // enough to accept the folder.
  scratch.write("without/bin/synctex", "not executable");
  // This folder is detected as a TeX Live but has no synctex, which separates "nothing detected"
  // from "detected, but the program is missing". Both give the same text.
  const std::string only_pdflatex = scratch.folder("only-pdflatex/bin");
  scratch.script("only-pdflatex/bin/pdflatex", "echo 'pdfTeX'");

  struct Case {
    std::string name;
    std::optional<std::string> texlive_path;
    std::string path;  // of the environment, for detection
    std::string expected;
  };
  // A given folder wins even where detection would find another, and a final slash is not doubled
  // in the result. If the given folder is missing or has no synctex that can be run, the search
  // goes on to detection instead of failing. Only when that gives nothing either is the error
  // returned.
  const std::vector<Case> cases = {
      {"the given folder", given, detected, given + "/synctex"},
      {"the given folder with a final slash", given + "/", detected, given + "/synctex"},
      {"no folder given: detection", std::nullopt, detected, detected + "/synctex"},
      {"a given folder without it: detection", without, detected, detected + "/synctex"},
      {"a missing given folder: detection", scratch / "missing", detected, detected + "/synctex"},
      {"none given, none detected", std::nullopt, "", kNotFound},
      {"detected TeX Live without synctex", without, only_pdflatex, kNotFound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto found = synctex::find_synctex(c.texlive_path, environment_with_path(scratch, c.path));
    EXPECT_EQ(found ? *found : found.error(), c.expected);
  }
}

TEST(SynctexRun, PassesTheArgumentsAndReadsOnlyStandardOutput) {
  Scratch scratch;
  // Prints each argument as an "Input:" line, so the last one is the answer,
  // and a "Line:" with the count; standard error and the exit status are noise.
  const std::string bin = stub_bin(
      scratch, "bin",
      "for a in \"$@\"; do echo \"Input:$a\"; done; echo \"Line:$#\"; echo 'Input:x' >&2; exit 7");
  const auto environment = environment_with_path(scratch, "");

  auto inverse = synctex_inverse(3, 100.0, 72.5, "/p/build/main.pdf", bin, environment);
  ASSERT_TRUE(inverse) << inverse.error();
  EXPECT_EQ(inverse->file, "3:100:72.5:/p/build/main.pdf");
  EXPECT_EQ(inverse->line, 3u);

  // The path holds a colon, spaces and something that looks like an option, and must still arrive
  // as a single argument. The small number is written as 0.001, not with an exponent.
  inverse = synctex_inverse(1, -0.5, 1e-3, "C:/odd -o path.pdf", bin, environment);
  ASSERT_TRUE(inverse) << inverse.error();
  EXPECT_EQ(inverse->file, "1:-0.5:0.001:C:/odd -o path.pdf");

  // Forward: the page line comes from a script that checks its arguments.
  const std::string checking =
      stub_bin(scratch, "checking",
               "[ \"$1|$2|$3|$4|$5|$#\" = 'view|-i|12:4:/p/a b.tex|-o|/p/build/main.pdf|5' ] && "
               "echo 'Page:2' && echo 'x:1.5'");
  // The script prints a result only if all five arguments match, with line, column and source
  // joined as "12:4:/p/a b.tex". Any difference leaves the output empty, and the lookup fails.
  auto forward = synctex_forward("/p/a b.tex", 12, 4, "/p/build/main.pdf", checking, environment);
  ASSERT_TRUE(forward) << forward.error();
  EXPECT_EQ(forward->page, 2u);
  EXPECT_EQ(forward->x, 1.5);
}

TEST(SynctexRun, ReportsFailuresAsUserFacingTexts) {
  Scratch scratch;
  const auto environment = environment_with_path(scratch, "");
  const std::string unstartable = scratch.folder("unstartable");
  // The script may be executed, so the search accepts it, but its interpreter does not exist. The
  // failure therefore comes from starting the program, and error 2 is about the interpreter.
  scratch.write("unstartable/synctex", "#!/nonexistent/interpreter\n", true);
  // Octal 351 is the byte 0xE9, an accented e in Latin-1 but not valid UTF-8 before a newline. The
  // error text must hold the replacement character, EF BF BD, in its place.
  const std::string latin1 = stub_bin(scratch, "latin1", "printf 'caf\\351\\n'");

  auto inverse = synctex_inverse(1, 1, 1, "a.pdf", unstartable, environment);
  EXPECT_EQ(inverse.error(), "Failed to run synctex: No such file or directory (os error 2)");
  inverse = synctex_inverse(1, 1, 1, "a.pdf", latin1, environment);
  EXPECT_EQ(inverse.error(), kInverseNone + "caf\xEF\xBF\xBD\n");
  // The length is given as 11, five bytes on each side of the NUL, since a plain literal would end
  // at the NUL. Program arguments end at their first NUL, so the call is refused instead of
  // running with the shortened path "a.pdf".
  inverse = synctex_inverse(1, 1, 1, std::string("a.pdf\0b.pdf", 11), latin1, environment);
  EXPECT_EQ(inverse.error(), "Failed to run synctex: Invalid argument (os error 22)");
  auto forward = synctex_forward("a.tex", 1, 0, "a.pdf", std::nullopt, environment);
  EXPECT_EQ(forward.error(), kNotFound);
}

// A three-line document compiled once for the whole suite.
class SynctexRoundTrip : public ::testing::Test {
 protected:
  // The test framework calls this once before the first test of the suite, so the tests share one
  // compile and must leave its files as they are. The source has to be written before the folder
  // is compiled.
  static void SetUpTestSuite() {
    scratch_ = new Scratch;
    scratch_->write("main.tex",
                    "\\documentclass{article}\n\\begin{document}\nHello world.\n\n"
                    "Second paragraph here.\n\\end{document}\n");
    pdf_ = new std::string(toolchain_test::compile_with_synctex(scratch_->path()));
  }
  static void TearDownTestSuite() {
    delete pdf_;
    delete scratch_;
  }

  // Static because the suite's setup and teardown have no fixture object to work on, while every
  // test gets a new one.
  static Scratch* scratch_;
  static std::string* pdf_;
};

Scratch* SynctexRoundTrip::scratch_ = nullptr;
std::string* SynctexRoundTrip::pdf_ = nullptr;

TEST_F(SynctexRoundTrip, ForwardThenInverseGivesTheLineBack) {
  const auto environment = environment_with_path(*scratch_, "/usr/bin");
  const std::string tex_file = *scratch_ / "main.tex";
  for (const std::uint32_t line : {3u, 5u}) {
    SCOPED_TRACE(line);
    const auto forward = synctex_forward(tex_file, line, 0, *pdf_, "/usr/bin", environment);
    ASSERT_TRUE(forward) << forward.error();
    EXPECT_EQ(forward->page, 1u);
    EXPECT_GT(forward->width, 0);
    EXPECT_GT(forward->height, 0);

    // The position found by the forward lookup is handed back unconverted, so both directions must
    // use the same units and origin. No folder is given this time, so this call also goes through
    // detection in the PATH.
    const auto inverse =
        synctex_inverse(forward->page, forward->x, forward->y, *pdf_, std::nullopt, environment);
    ASSERT_TRUE(inverse) << inverse.error();
    EXPECT_EQ(inverse->line, line);
    EXPECT_EQ(inverse->column, 0u) << "synctex prints -1 for no column";
    // synctex names the file as the engine was given it, below its folder:
    // the dot segment is handed on untouched.
    EXPECT_EQ(inverse->file, *scratch_ / "./main.tex");
  }
}

TEST_F(SynctexRoundTrip, AProjectOpenedThroughALinkGetsItsSourcesBackUnderTheLink) {
  // The link lives in a second scratch folder, so its path shares no project folder with the real
  // one, and a source named by the wrong path cannot match.
  Scratch elsewhere;
  const std::string link = elsewhere / "link";
  std::filesystem::create_directory_symlink(scratch_->path(), link);
  const std::string pdf = link + "/build/main.pdf";
  const auto environment = environment_with_path(*scratch_, "/usr/bin");
  const auto forward = synctex_forward(link + "/main.tex", 5, 0, pdf, "/usr/bin", environment);
  ASSERT_TRUE(forward) << forward.error();
  const auto inverse = synctex_inverse(forward->page, forward->x, forward->y, pdf, "/usr/bin", environment);
  ASSERT_TRUE(inverse) << inverse.error();
  // The document was compiled under its real path, so the folder has to be mapped back to the link
  // the PDF was opened through. The dot segment after it is kept.
  EXPECT_EQ(inverse->file, link + "/./main.tex");
  EXPECT_EQ(inverse->line, 5u);

  struct Case {
    std::string name;
    std::string file;
    std::string pdf_path;
    std::string expected;
  };
  // Resolved in full, in case the scratch folder is itself reached through a link; the sources
  // below are given under this real path.
  const std::string real = std::filesystem::canonical(scratch_->path()).string();
  // A source below the real project folder gets the link's path in place of that folder, with the
  // rest of its path kept. This still works when the PDF's own folder is gone, as long as the link
  // above it resolves. Sources outside the project, and those looked up from a relative PDF path
  // or one that does not use the link, come back unchanged.
  const std::vector<Case> cases = {
      {"a source in a subfolder", real + "/chapters/one.tex", pdf, link + "/chapters/one.tex"},
      {"a source outside the project", "/usr/share/texmf/article.cls", pdf, "/usr/share/texmf/article.cls"},
      {"a PDF named without the link", real + "/./main.tex", *pdf_, real + "/./main.tex"},
      {"a PDF whose folder is gone", real + "/main.tex", link + "/gone/main.pdf", link + "/main.tex"},
      {"a relative PDF path", real + "/main.tex", "build/main.pdf", real + "/main.tex"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(synctex::source_as_given(c.file, c.pdf_path), c.expected);
  }
}

TEST_F(SynctexRoundTrip, APlaceWithNoResultGivesTheNoResultText) {
  const auto environment = environment_with_path(*scratch_, "/usr/bin");
  // The text of this document is on page 1, so nothing is found on page 5 and synctex prints no
  // more than its banner.
  const auto inverse = synctex_inverse(5, 100, 100, *pdf_, "/usr/bin", environment);
  EXPECT_EQ(inverse.error(), kInverseNone + "This is SyncTeX command line utility, version 1.5\n");
  // other.tex was never part of the compile, so synctex has no record of it. Its warning belongs
  // to the output quoted in the error.
  const auto forward =
      synctex_forward(*scratch_ / "other.tex", 3, 0, *pdf_, "/usr/bin", environment);
  EXPECT_EQ(forward.error(),
            "synctex forward lookup failed — no results found. Output: "
            "This is SyncTeX command line utility, version 1.5\n"
            "SyncTeX Warning: No tag for " +
                (*scratch_ / "other.tex") + "\n");
}

TEST_F(SynctexRoundTrip, CommandsReadTheirArgumentsByKey) {
  CommandCaller caller(synctex_command_rows(), environment_with_path(*scratch_, "/usr/bin"));
  // A null texlivePath counts as no folder given, so the program is found by detection. The
  // inverse call below leaves the key out altogether, to the same effect.
  auto answer = caller.call("synctex_forward", {{"texFile", *scratch_ / "main.tex"},
                                                {"line", 3},
                                                {"column", 0},
                                                {"pdfPath", *pdf_},
                                                {"texlivePath", nullptr}});
  ASSERT_TRUE(answer.resolved) << answer.text;
  const Json forward = Json::parse(answer.text);
  // Checked on the raw text because a parsed object no longer shows which key was written first.
  EXPECT_EQ(answer.text.substr(0, answer.text.find(':')), R"({"page")");
  EXPECT_EQ(forward["page"], 1);

  // The coordinates are passed on as the JSON numbers of the forward answer, so the position also
  // has to survive being written and read as text.
  answer = caller.call("synctex_inverse",
                       {{"page", 1}, {"x", forward["x"]}, {"y", forward["y"]}, {"pdfPath", *pdf_}});
  ASSERT_TRUE(answer.resolved) << answer.text;
  EXPECT_EQ(answer.text,
            R"({"file":")" + scratch_->path() + R"(/./main.tex","line":3,"column":0})");

  // The number 1 given as a string is not converted: the call is rejected, with a message that
  // names the argument at fault.
  answer = caller.call("synctex_inverse", {{"page", 1}, {"x", "1"}, {"y", 1}, {"pdfPath", *pdf_}});
  EXPECT_FALSE(answer.resolved);
  EXPECT_NE(answer.text.find("`x`"), std::string::npos) << answer.text;
}

}  // namespace
}  // namespace lumeno
