/*
 * Runs create_project against a scratch home folder and checks what ends up on disk, byte for byte
 * where the content matters. The fixture hands the call its own environment object whose HOME
 * names that folder, so the projects land under Documents/Lumeno Projects there. template_cases
 * and kConfigText hold the expected file contents, and the tests read the real ones back through
 * contents_of and names_in. message_of turns a result into one string, "ok" for success or the
 * error text, so success and refusal are compared the same way. Further tests cover taken names,
 * unknown templates, unusable homes, refused names and a race between threads.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <latch>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "commands/files/create_project.h"
#include "files_test_support.h"
#include "lib/json.h"
#include "platform/environment.h"

namespace lumeno {
namespace {

using files_test::contents_of;
using files_test::message_of;
using files_test::ScratchFolder;

// Ends each entry with a newline, the last one included, and an empty entry becomes a blank line:
// lines({"a", "", "b"}) gives "a\n\nb\n", 5 bytes. The expected templates therefore end in a
// newline as well.
std::string lines(const std::vector<std::string>& each) {
  std::string text;
  for (const auto& line : each) text += line + "\n";
  return text;
}

// A user whose home is a scratch folder.
class ProjectCreation : public ::testing::Test {
 protected:
  // create_project finds the home folder through the environment object it is given, so setting
  // HOME here is what steers it into the scratch folder.
  ProjectCreation() { environment_.set("HOME", home_.path()); }

  // Builds the path as text and creates nothing. That matters for the first-use test, which needs
  // the folders to be absent until create_project makes them.
  std::string projects() const { return home_ / "Documents/Lumeno Projects"; }

  // Starts empty for each test, since GoogleTest builds a new fixture object every time. The
  // checks that nothing at all was created rely on this.
  ScratchFolder home_;
  platform::Environment environment_;
};

// One template and the main.tex it must produce. The name is passed to create_project as the
// template and also becomes part of the project name.
struct TemplateCase {
  const char* name;
  std::string text;
  // Byte count written down separately from the text, so an accidental edit to the expected text
  // is caught even if the template changed in the same way. For the article, the last line adds 15
  // bytes, 14 characters and a newline, to reach 402.
  std::size_t size;
};

// Every line as the templates must read, so a stray space or line end fails.
const std::vector<TemplateCase>& template_cases() {
  // Built on the first call and kept until the program ends, so references into it stay valid.
  // Neighbouring literals with no comma between them join into one line; a comma placed there
  // would add a newline and break the comparison. The order counts too: the race test picks the
  // article as entry 0 and the letter as entry 3.
  static const std::vector<TemplateCase> cases = {
      {"article",
       lines({R"(\documentclass{article})",
              "",
              R"(\title{My Article})",
              R"(\author{Author Name})",
              R"(\date{\today})",
              "",
              R"(\begin{document})",
              "",
              R"(\maketitle)",
              "",
              R"(\section{Introduction})",
              "",
              "Lorem ipsum dolor sit amet, consectetur adipiscing elit. Sed do eiusmod tempor "
              "incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam, quis nostrud "
              "exercitation ullamco laboris.",
              "",
              R"(\section{Methods})",
              "",
              R"(\section{Results})",
              "",
              R"(\section{Conclusion})",
              "",
              R"(\end{document})"}),
       402},
      {"report",
       lines({R"(\documentclass{report})",
              "",
              R"(\title{My Report})",
              R"(\author{Author Name})",
              R"(\date{\today})",
              "",
              R"(\begin{document})",
              "",
              R"(\maketitle)",
              R"(\tableofcontents)",
              "",
              R"(\chapter{Introduction})",
              "",
              "Lorem ipsum dolor sit amet, consectetur adipiscing elit. Sed do eiusmod tempor "
              "incididunt ut labore et dolore magna aliqua.",
              "",
              R"(\section{Background})",
              "",
              R"(\section{Objectives})",
              "",
              R"(\chapter{Methodology})",
              "",
              R"(\section{Approach})",
              "",
              R"(\chapter{Results})",
              "",
              R"(\chapter{Conclusion})",
              "",
              R"(\end{document})"}),
       417},
      {"presentation",
       lines({R"(\documentclass{beamer})",
              "",
              R"(\title{My Presentation})",
              R"(\author{Author Name})",
              R"(\date{\today})",
              "",
              R"(\begin{document})",
              "",
              R"(\begin{frame})",
              R"(  \titlepage)",
              R"(\end{frame})",
              "",
              R"(\begin{frame}{Outline})",
              R"(  \tableofcontents)",
              R"(\end{frame})",
              "",
              R"(\section{Introduction})",
              "",
              R"(\begin{frame}{Introduction})",
              R"(  \begin{itemize})",
              R"(    \item First point)",
              R"(    \item Second point)",
              R"(    \item Third point)",
              R"(  \end{itemize})",
              R"(\end{frame})",
              "",
              R"(\section{Main Content})",
              "",
              R"(\begin{frame}{Main Content})",
              "  Lorem ipsum dolor sit amet, consectetur adipiscing elit.",
              R"(\end{frame})",
              "",
              R"(\section{Conclusion})",
              "",
              R"(\begin{frame}{Conclusion})",
              R"(  \begin{itemize})",
              R"(    \item Summary point one)",
              R"(    \item Summary point two)",
              R"(  \end{itemize})",
              R"(\end{frame})",
              "",
              R"(\end{document})"}),
       653},
      {"letter",
       lines({R"(\documentclass{letter})", "", R"(\signature{Your Name})",
              R"(\address{Your Address \\ City, State ZIP})", "", R"(\begin{document})", "",
              R"(\begin{letter}{Recipient Name \\ Recipient Address \\ City, State ZIP})", "",
              R"(\opening{Dear Recipient,})", "",
              "Lorem ipsum dolor sit amet, consectetur adipiscing elit. Sed do eiusmod tempor "
              "incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam, quis nostrud "
              "exercitation ullamco laboris.",
              "", R"(\closing{Sincerely,})", "", R"(\end{letter})", "", R"(\end{document})"}),
       450},
  };
  return cases;
}

// The exact settings file: two-space indent, one key per line and a final newline. Its lines take
// 2 + 24 + 27 + 24 + 2 = 79 bytes, the size the settings test expects.
const std::string kConfigText =
    "{\n  \"engine\": \"pdflatex\",\n  \"main_file\": \"main.tex\",\n  \"auto_compile\": "
    "false\n}\n";

// The projects all share one home, so each needs a name of its own, such as from-article; a
// repeated name would be refused as already existing.
TEST_F(ProjectCreation, WritesEachTemplateByteForByteWithTheDefaultSettings) {
  for (const auto& c : template_cases()) {
    SCOPED_TRACE(c.name);
    const std::string name = std::string("from-") + c.name;
    const auto created = create_project(name, c.name, environment_);
    // Has to be an ASSERT, because the result is dereferenced below and holds no path after a
    // failure. It ends the whole test, so the later templates are not tried.
    ASSERT_EQ(message_of(created), "ok");
    const std::string project = projects() + "/" + name;
    // On success the call returns the full path of the new project folder, not just its name.
    EXPECT_EQ(*created, project);
    // Comparing whole sets catches extra entries as well as missing ones, so a leftover temporary
    // file would fail here.
    EXPECT_EQ(home_.names_in("Documents/Lumeno Projects/" + name),
              (std::set<std::string>{"main.tex", ".lumeno"}));
    EXPECT_EQ(home_.names_in("Documents/Lumeno Projects/" + name + "/.lumeno"),
              std::set<std::string>{"config.json"});
    const std::string text = contents_of(project + "/main.tex");
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(text.size(), c.size);
    EXPECT_EQ(contents_of(project + "/.lumeno/config.json"), kConfigText);
  }
}

// Checks the meaning of the settings where the template test checks their bytes: parsed as JSON,
// auto_compile must be the boolean false and not a piece of text.
TEST_F(ProjectCreation, TheSettingsFileHoldsTheDefaultProjectSettings) {
  ASSERT_EQ(message_of(create_project("thesis", "article", environment_)), "ok");
  const std::string text = contents_of(projects() + "/thesis/.lumeno/config.json");
  EXPECT_EQ(text.size(), 79u);
  const auto settings = RecordJson::parse(text);
  EXPECT_EQ(
      settings,
      (RecordJson{{"engine", "pdflatex"}, {"main_file", "main.tex"}, {"auto_compile", false}}));
}

TEST_F(ProjectCreation, MakesTheDocumentsAndProjectsFoldersOnFirstUse) {
  // Guards the premise of the test: if Documents were already there, the calls below would not
  // show that both missing levels get created.
  ASSERT_FALSE(std::filesystem::exists(home_ / "Documents"));
  ASSERT_EQ(message_of(create_project("thesis", "report", environment_)), "ok");
  EXPECT_EQ(home_.names_in("Documents/Lumeno Projects"), std::set<std::string>{"thesis"});
}

TEST_F(ProjectCreation, AnExistingProjectIsLeftAsItIs) {
  ASSERT_EQ(message_of(create_project("thesis", "article", environment_)), "ok");
  const std::string main = projects() + "/thesis/main.tex";
  // Replaces the generated text with a marker, and the second call asks for a different template,
  // so a rewrite of main.tex by either route would show up in the comparison.
  home_.write("Documents/Lumeno Projects/thesis/main.tex", "my own work");
  EXPECT_EQ(message_of(create_project("thesis", "letter", environment_)),
            "A project named 'thesis' already exists");
  EXPECT_EQ(contents_of(main), "my own work");

  // A plain file that holds the name blocks it just as a folder does, and it keeps its content.
  home_.write("Documents/Lumeno Projects/notes.txt", "a file");
  EXPECT_EQ(message_of(create_project("notes.txt", "article", environment_)),
            "A project named 'notes.txt' already exists");
  EXPECT_EQ(contents_of(projects() + "/notes.txt"), "a file");
}

// Template names match by exact case, so "Article" is unknown although "article" exists. The
// project folder has been made by the time the call gives up, and it stays behind empty. A second
// call with a valid template is then refused because the name is taken.
TEST_F(ProjectCreation, AnUnknownTemplateLeavesAnEmptyFolderThatBlocksTheName) {
  EXPECT_EQ(message_of(create_project("thesis", "Article", environment_)),
            "Unknown template: Article");
  EXPECT_EQ(home_.names_in("Documents/Lumeno Projects/thesis"), std::set<std::string>{});
  EXPECT_EQ(message_of(create_project("thesis", "article", environment_)),
            "A project named 'thesis' already exists");
}

TEST_F(ProjectCreation, WithoutAUsableHomeNothingIsCreated) {
  // Three kinds of unusable home. nullopt leaves HOME unset, which differs from setting it to an
  // empty string, and "home/ada" does not start at the root, so it would depend on the working
  // directory.
  const std::vector<std::pair<const char*, std::optional<std::string>>> homes = {
      {"unset", std::nullopt}, {"empty", ""}, {"relative", "home/ada"}};
  for (const auto& [name, home] : homes) {
    SCOPED_TRACE(name);
    // A fresh object instead of the fixture's environment_, which already has HOME set. For the
    // unset case it is passed on untouched.
    platform::Environment environment;
    if (home) environment.set("HOME", *home);
    EXPECT_EQ(message_of(create_project("thesis", "article", environment)),
              "Could not determine Documents directory");
  }
  EXPECT_EQ(home_.names_in(), std::set<std::string>{});
}

// A name is one folder name: anything else would write outside the projects
// folder or somewhere other than the name says.
TEST_F(ProjectCreation, RefusesNamesThatAreNotOneFolderName) {
  // The explicit length 3 keeps the zero byte inside the name; without it the string would stop at
  // "a", which is a valid name. "a\\b" is three characters with one backslash, refused even though
  // Linux allows that character in file names.
  const std::vector<std::string> names = {
      "", ".", "..", "a/b", "../escape", "/tmp/abs", "a\\b", std::string("a\0b", 3), "thesis/"};
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    // The message quotes the name unchanged, zero byte included, so the expected text is built
    // from the same string.
    EXPECT_EQ(message_of(create_project(name, "article", environment_)),
              "Invalid project name '" + name + "'");
  }
  // Checked once after all the names: none of the refused calls may have created even the
  // Documents folder.
  EXPECT_EQ(home_.names_in(), std::set<std::string>{});
}

TEST_F(ProjectCreation, AcceptsNamesWithSpacesDotsAndAccents) {
  // The dots here are fine because only the whole names "." and ".." have a special meaning.
  // \xC3\xA8 is the UTF-8 form of an accented e; the escape ends there because the next letter, s,
  // is not a hex digit.
  for (const std::string name : {"My Thesis", "v1.2", ".hidden", "Th\xC3\xA8se"}) {
    SCOPED_TRACE(name);
    const auto created = create_project(name, "article", environment_);
    ASSERT_EQ(message_of(created), "ok");
    // The returned path carries the same bytes as the name, with no trimming or change to the
    // accented letter.
    EXPECT_EQ(*created, projects() + "/" + name);
  }
}

// Two creations racing with one name: exactly one of them makes the project.
TEST_F(ProjectCreation, OfConcurrentCreationsWithOneNameExactlyOneSucceeds) {
  constexpr int kCallers = 8;
  // Holds the threads back until all 8 have arrived, so their calls start close together. Without
  // it the first thread could finish before the last one was even started.
  std::latch start(kCallers);
  std::mutex mutex;
  std::vector<std::string> outcomes;
  std::vector<std::thread> callers;
  for (int i = 0; i < kCallers; ++i) {
    // i is copied because the loop changes it while the threads run. The rest is captured by
    // reference, which holds because the threads are joined before those locals go away.
    callers.emplace_back([&, i] {
      start.arrive_and_wait();
      const auto outcome = create_project("race", i % 2 == 0 ? "article" : "letter", environment_);
      // Taken after create_project returns and guards only the shared vector. Locking earlier
      // would run the creations one after another and remove the race.
      const std::lock_guard lock(mutex);
      outcomes.push_back(message_of(outcome));
    });
  }
  // After the joins no thread writes to outcomes any more, so the counts below can read it without
  // the lock.
  for (auto& caller : callers) caller.join();
  EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), "ok"), 1);
  // One success and 7 refusals account for all 8 callers, which leaves no room for some third
  // outcome.
  EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), "A project named 'race' already exists"),
            kCallers - 1);
  const std::string text = contents_of(projects() + "/race/main.tex");
  // Even callers ask for the article and odd ones for the letter, and either may win. The file
  // must be one of the two texts in full, so a mix written by two callers would match neither.
  EXPECT_TRUE(text == template_cases()[0].text || text == template_cases()[3].text);
}

}  // namespace
}  // namespace lumeno
