#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "commands/compile/bibliography_tool.h"
#include "commands/compile/missing_files.h"
#include "commands/compile/output_lines.h"
#include "commands/compile/paths.h"
#include "compile_test_support.h"

namespace lumeno::compile {
namespace {

TEST(CompilePipeline, MissingFilesAreReadFromTheLinesByTheThreeRules) {
  using Names = std::vector<std::string>;
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    Names missing;
  };
  const std::vector<Case> cases = {
      {"LaTeX's missing package", {"./main.tex:2: LaTeX Error: File `foo.sty' not found."},
       {"foo.sty"}},
      {"TeX's missing input", {"! I can't find file `chap1'."}, {"chap1"}},
      {"folder parts and extensions are kept", {"! LaTeX Error: File `figs/plot.png' not found."},
       {"figs/plot.png"}},
      {"straight quote form", {"Package x Error: File 'bar.cls' not found"}, {"bar.cls"}},
      {"no \"not found\": only rule C looks", {"File `foo.sty' loaded", "File 'x.sty' missing"},
       {}},
      {"an empty name is no name and settles the line",
       {"File `' not found, I can't find file `chap2'"}, {}},
      {"rule A settles a line: a second name by rule C is not taken",
       {"File `a.sty' not found; I can't find file `b.tex'"}, {"a.sty"}},
      {"rule B does not settle: rule C still looks",
       {"File 'a.sty' not found; I can't find file `b.tex'"}, {"a.sty", "b.tex"}},
      {"the closing quote must be on the line",
       {"! LaTeX Error: File `very/long/na", "me.sty' not found."}, {}},
      {"repeats are left out, first appearance order",
       {"File `b.sty' not found.", "File `a.sty' not found.", "! I can't find file `b.sty'."},
       {"b.sty", "a.sty"}},
      {"backtick form taken over straight form on one line",
       {"File 'x.sty' and File `y.sty' not found"}, {"y.sty"}},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.name);
    EXPECT_EQ(find_missing_files(item.lines), item.missing);
  }

  EXPECT_EQ(retain_untried_files({"a.sty", "b.sty", "c.sty"}, {"b.sty", "B.STY"}),
            (Names{"a.sty", "c.sty"}));
  EXPECT_EQ(retain_untried_files({"a.sty"}, {"a.sty"}), Names{});
}

TEST(CompilePipeline, TheAuxiliaryFileChoosesTheBibliographyTool) {
  test::ScratchFolder folder;
  struct Case {
    const char* name;
    std::optional<std::string> content;  // none: no file at all
    std::optional<std::string> tool;
  };
  const std::vector<Case> cases = {
      {"biblatex's marker", "\\relax\n\\abx@aux@refcontext{nty/global//global/global}\n", "biber"},
      {"BibTeX's database line", "\\relax\n\\bibstyle{plain}\n\\bibdata{refs}\n", "bibtex"},
      {"both: Biber wins", "\\bibdata{refs}\n\\abx@aux@refcontext{x}\n", "biber"},
      {"neither", "\\relax\n\\@writefile{toc}{x}\n", std::nullopt},
      {"not UTF-8", "\\bibdata{refs}\n\\gdef\\x{\xe9}\n", std::nullopt},
      {"missing file", std::nullopt, std::nullopt},
  };
  int index = 0;
  for (const auto& item : cases) {
    SCOPED_TRACE(item.name);
    const std::string path = folder.text() + "/case" + std::to_string(index++) + ".aux";
    if (item.content) folder.write(std::filesystem::path(path).filename().string(), *item.content);
    EXPECT_EQ(detect_bibliography_tool(path), item.tool);
  }
  EXPECT_EQ(detect_bibliography_tool(folder.text()), std::nullopt) << "a folder";
}

TEST(CompilePipeline, WholeOutputIsSplitIntoLines) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ(split_output_lines(""), Lines{});
  EXPECT_EQ(split_output_lines("a\r\nb\nc"), (Lines{"a", "b", "c"}));
  EXPECT_EQ(split_output_lines("a\n"), Lines{"a"});
  EXPECT_EQ(split_output_lines("\n\n"), (Lines{"", ""}));
  EXPECT_EQ(split_output_lines("x\ry\r"), Lines{"x\ry\r"});
}

TEST(CompilePipeline, FileArguments) {
  EXPECT_EQ(file_argument("main.tex"), "main.tex");
  EXPECT_EQ(file_argument("-ini.tex"), "./-ini.tex");
  EXPECT_EQ(file_argument("&pdflatex"), "./&pdflatex");
  EXPECT_EQ(file_argument("a-b&c.tex"), "a-b&c.tex");

  struct Case {
    std::string file;
    std::string argument;
  };
  const std::vector<Case> engine_cases = {
      {"main.tex", "main.tex"},
      {"-ini.tex", "./-ini.tex"},
      {"&pdflatex", "./&pdflatex"},
      {"\\x.tex", "./\\string\\x.tex"},
      {"\\input{evil}.tex", "./\\string\\input{evil}.tex"},
      {"a\\b.tex", "a\\string\\b.tex"},
      {"chapters/main.tex", "chapters/main.tex"},
  };
  for (const auto& item : engine_cases) {
    SCOPED_TRACE(item.file);
    EXPECT_EQ(engine_file_argument(item.file), item.argument);
  }
}

}  // namespace
}  // namespace lumeno::compile
