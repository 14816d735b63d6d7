// Real compiles with Debian's TeX Live, BibTeX, Biber and a user-mode tlmgr,
// checked by the messages a run sends, in order.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands/compile/compile_commands.h"
#include "commands/compile/compile_latex.h"
#include "commands/compile/stop_compilation.h"
#include "compile_test_support.h"
#include "lib/command_dispatcher.h"
#include "support/recording_sinks.h"

namespace lumeno::compile {
namespace {

using test::MessageLog;
using test::ScratchFolder;
using test::step_summary;
using test::TlmgrHome;
using Steps = std::vector<std::string>;
using namespace std::chrono_literals;

// Has no references or citations, so a single engine pass settles it.
constexpr const char* kOnePass =
    "\\documentclass{article}\n\\begin{document}\nHello.\n\\end{document}\n";
// The reference can only be printed on a second pass, which reads the label that the first one
// wrote to the .aux file.
constexpr const char* kCrossReference =
    "\\documentclass{article}\n\\begin{document}\n\\section{A}\\label{a}\nSee~\\ref{a}.\n"
    "\\end{document}\n";
// BibTeX takes the citation, the style and the name refs from the .aux file, so an engine pass has
// to come before the tool.
constexpr const char* kBibtexDocument =
    "\\documentclass{article}\n\\begin{document}\nSee~\\cite{knuth}.\n"
    "\\bibliographystyle{plain}\n\\bibliography{refs}\n\\end{document}\n";
// With this backend biblatex writes a .bcf control file for Biber, where BibTeX would read the
// .aux file.
constexpr const char* kBiberDocument =
    "\\documentclass{article}\n\\usepackage[backend=biber]{biblatex}\n"
    "\\addbibresource{refs.bib}\n\\begin{document}\nSee~\\cite{knuth}.\n\\printbibliography\n"
    "\\end{document}\n";
// Read by both tools; its key knuth is the one the documents cite.
constexpr const char* kReferences =
    "@book{knuth, author = {Donald Knuth}, title = {The TeXbook}, year = {1984},"
    " publisher = {Addison-Wesley}}\n";
// The macro expands to itself, so TeX loops without ever finishing or running out of memory, and
// the run ends only when something stops it.
constexpr const char* kEndless = "\\def\\loop{\\loop}\\loop\n";

// The names of our child processes that are still there (running or unreaped).
std::vector<std::string> child_process_names() {
  std::vector<std::string> names;
  std::error_code error;
  // The kernel lists children under the thread that started them, so the folders of all threads
  // have to be read to find a child started from a pool thread. The error code leaves the list
  // empty when the folder cannot be opened.
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
    std::ifstream children(task.path() / "children");
    std::string pid;
    while (children >> pid) {
      // A child reaped since its pid was read has no such file any more and adds an empty name.
      // The kernel cuts these names to 15 characters, which pdflatex and sleep stay below.
      std::ifstream comm("/proc/" + pid + "/comm");
      std::string name;
      std::getline(comm, name);
      names.push_back(name);
    }
  }
  return names;
}

bool runs_child_named(const std::string& name) {
  const auto names = child_process_names();
  return std::ranges::find(names, name) != names.end();
}

// Counts the banner that pdfTeX prints when it starts. A pass killed before its output was flushed
// is therefore not counted.
int engine_passes(const std::vector<Json>& messages) {
  return static_cast<int>(std::ranges::count_if(messages, [](const Json& message) {
    return message["type"] == "StdoutLine" &&
           test::line_of(message).starts_with("This is pdfTeX");
  }));
}

// Gives a test its own home, project and bin folders and a whole headless application. A run is
// started with compile and reports to a MessageLog from the application's pool; the helpers ending
// in to_end also wait for its final message.
class CompileIntegration : public ::testing::Test {
 protected:
  CompileIntegration() {
    // A home of its own and the local repository, so nothing reaches the
    // network or the user's TeX tree.
    auto environment = platform::Environment::current();
    environment.set("HOME", home_.text());
    environment.set("LUMENO_TEXLIVE_REPOSITORY", test::LocalTexLiveRepository::instance().address());
    use_environment(std::move(environment));
  }

  ~CompileIntegration() override {
    // A run that a failed check left going would hold the pool's destructor.
    (void)stop_compilation(app_->states.compile);
  }

  // The environment is handed to the application when it is built, so changing it means replacing
  // the application, along with its compile state and pool. The running build has to be stopped
  // first, as the old pool waits for its tasks when it is destroyed.
  void use_environment(platform::Environment environment) {
    // Null on the first call, which comes from the constructor.
    if (app_) (void)stop_compilation(app_->states.compile);
    app_ = std::make_unique<lumeno::testing::TestApp>(std::move(environment));
  }

  // Only starts a run. An error value means that nothing was started; a success says nothing about
  // the document, whose outcome arrives on the channel. Without a texlive_path the installation
  // has to be detected.
  std::expected<void, std::string> compile(const std::shared_ptr<MessageLog>& channel,
                                           const std::string& main_file = "main.tex",
                                           std::optional<std::string> texlive_path = "/usr/bin",
                                           const std::string& engine = "pdflatex") {
    return compile_latex(project_.text(), main_file, engine, texlive_path, app_->states.compile,
                         channel, app_->handle);
  }

  // Compiles and waits for the final message; returns every message.
  std::vector<Json> compile_to_end(const std::string& main_file = "main.tex",
                                   std::optional<std::string> texlive_path = "/usr/bin") {
    return compile_folder_to_end(project_.text(), main_file, std::move(texlive_path));
  }

  std::vector<Json> compile_folder_to_end(const std::string& project_root,
                                          const std::string& main_file = "main.tex",
                                          std::optional<std::string> texlive_path = "/usr/bin") {
    auto channel = std::make_shared<MessageLog>();
    const auto started = compile_latex(project_root, main_file, "pdflatex", texlive_path,
                                       app_->states.compile, channel, app_->handle);
    EXPECT_TRUE(started) << started.error();
    // ASSERT cannot be used in a function that returns a value, so a failed start is reported
    // above and gives an empty list. When the wait below times out, the messages received so far
    // are returned.
    if (!started) return {};
    EXPECT_TRUE(channel->wait_for_final()) << "no final message";
    return channel->parsed();
  }

  // An empty name gives the build folder itself, which the test with the immutable entries relies
  // on.
  std::string build_path(const std::string& name) const {
    return project_.text() + "/.lumeno/build/" + name;
  }

  // A bin folder holding only a pdflatex that runs the real one, and whatever
  // a test adds.
  std::string bin_with_pdflatex_only() {
    // The absolute path keeps the script from calling itself, and exec puts the engine in the
    // place of the shell, so a kill of the child hits the engine.
    bin_.write_script("pdflatex", "exec /usr/bin/pdflatex \"$@\"\n");
    return bin_.text();
  }

  // The folders are declared before app_ and so destroyed after it: tasks that are still ending
  // keep their files until the pool is down.
  ScratchFolder home_{"home"};
  ScratchFolder project_{"project"};
  ScratchFolder bin_{"bin"};
  std::unique_ptr<lumeno::testing::TestApp> app_;
};

// Runs that install packages; these tests run alone (see tests/CMakeLists.txt).
using CompileInstallingPackages = CompileIntegration;

// Fails on a second final message as well as on a line that arrives after the final one.
void expect_one_final_message_last(const std::vector<Json>& messages) {
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(std::ranges::count_if(messages, MessageLog::is_final), 1);
  EXPECT_TRUE(MessageLog::is_final(messages.back()));
}

TEST_F(CompileIntegration, OnePassDocumentFoundThroughDetection) {
  project_.write("main.tex", kOnePass);
  const auto messages = compile_to_end("main.tex", std::nullopt);
  expect_one_final_message_last(messages);
  // The summary leaves out the plain output lines of the engine, so a run without tools or
  // installs comes down to its final message.
  EXPECT_EQ(step_summary(messages), Steps{"Finished:true"});
  EXPECT_EQ(messages.back()["pdf_path"], build_path("main.pdf"));
  EXPECT_EQ(engine_passes(messages), 1);
  EXPECT_TRUE(std::filesystem::exists(build_path("main.pdf")));
  // The slot of the running engine has to be empty by the time the final message is out.
  EXPECT_TRUE(app_->states.compile.engine_process->empty());
}

TEST_F(CompileIntegration, SuccessfulRunsRerunAndRunTheBibliographyTool) {
  struct Case {
    const char* name;
    const char* document;
    Steps steps;
    int passes;
    const char* tool_line;  // a line the tool printed, or null
  };
  // The pass counts follow from what a pass can read. Cross reference: one pass writes the label,
  // one prints it, 2 in all. Bibliography: one pass records the citation, the tool makes the .bbl
  // file, one pass reads it and one settles the citation, 3 in all.
  const std::vector<Case> cases = {
      {"cross reference: one rerun", kCrossReference, {"Finished:true"}, 2, nullptr},
      {"BibTeX: tool, pass, rerun", kBibtexDocument, {"Running bibtex...", "Finished:true"}, 3,
       "This is BibTeX"},
      {"Biber: tool, pass, rerun", kBiberDocument, {"Running biber...", "Finished:true"}, 3,
       "INFO - This is Biber"},
  };
  project_.write("refs.bib", kReferences);
  for (const auto& item : cases) {
    SCOPED_TRACE(item.name);
    // An .aux or .bbl file left by the case before would resolve references early and change the
    // number of passes.
    std::filesystem::remove_all(project_.path() / ".lumeno");
    project_.write("main.tex", item.document);
    const auto messages = compile_to_end();
    expect_one_final_message_last(messages);
    EXPECT_EQ(step_summary(messages), item.steps);
    EXPECT_EQ(engine_passes(messages), item.passes);
    EXPECT_EQ(messages.back()["pdf_path"], build_path("main.pdf"));
    // A bibliography tool that fails does not make the run fail, so success alone would not show
    // that it worked: its banner, its .bbl file and the absence of errors are looked at
    // separately.
    if (item.tool_line) {
      EXPECT_TRUE(std::ranges::any_of(messages, [&](const Json& message) {
        return test::line_of(message).find(item.tool_line) != std::string::npos;
      })) << item.tool_line;
      EXPECT_TRUE(std::filesystem::exists(build_path("main.bbl")));
      EXPECT_FALSE(std::ranges::any_of(messages, [](const Json& message) {
        return test::line_of(message).find("ERROR") != std::string::npos;
      }));
    }
  }
}

// Biber asks kpsewhich for a data source by its decomposed name, which does
// not match the composed name on disk; the project folder's own name may hold
// such letters too; and a hand run may have left a control file of the same
// stem in the project folder, which must not be read in place of the build's.
TEST_F(CompileIntegration, BiberFindsADataSourceNamedWithNonAsciiLetters) {
  // The empty string puts the project in the scratch folder itself, the other one in a subfolder.
  // The letter is spelled as the bytes C3 BC, its composed form.
  for (const std::string& folder : {std::string(), std::string("Projekt M\xc3\xbcller")}) {
    SCOPED_TRACE(folder.empty() ? "project folder with an ASCII name" : folder);
    // Appending an empty path would leave a slash at the end of the root, so that case takes the
    // folder as it is.
    const auto root = folder.empty() ? project_.path() : project_.path() / folder;
    std::filesystem::remove_all(root / ".lumeno");
    project_.write((std::filesystem::path(folder) / "main.tex").string(),
                   "\\documentclass{article}\n\\usepackage[backend=biber]{biblatex}\n"
                   "\\addbibresource{Literat\xc3\xbcr.bib}\n\\begin{document}\nSee~\\cite{knuth}.\n"
                   "\\printbibliography\n\\end{document}\n");
    project_.write((std::filesystem::path(folder) / "Literat\xc3\xbcr.bib").string(), kReferences);
    project_.write((std::filesystem::path(folder) / "main.bcf").string(), "not a control file\n");
    const auto messages = compile_folder_to_end(root.string());
    expect_one_final_message_last(messages);
    EXPECT_EQ(step_summary(messages), (Steps{"Running biber...", "Finished:true"}));
    for (const auto& message : messages) {
      EXPECT_EQ(test::line_of(message).find("ERROR"), std::string::npos) << test::line_of(message);
    }
    std::ifstream bbl(root / ".lumeno/build/main.bbl");
    const std::string bibliography{std::istreambuf_iterator<char>(bbl), {}};
    // The entry is there only if Biber found and read the data source; the run could end with
    // success without it.
    EXPECT_NE(bibliography.find("\\entry{knuth}"), std::string::npos) << bibliography;
  }
}

// A table of contents that fills two pages once it exists moves every page
// after it: the labels change on the second pass too, and only a third pass
// gets the page numbers right.
std::string document_with_long_contents() {
  // This reference stands before all the sections, so it prints whatever page the previous pass
  // recorded for section 80 and shows a stale number when a pass is missing.
  std::string document =
      "\\documentclass{article}\n\\begin{document}\n\\tableofcontents\n\\clearpage\n"
      "The last section is on page~\\pageref{s80}.\n";
  for (int section = 1; section <= 80; ++section) {
    const auto number = std::to_string(section);
    document += "\\section{Section " + number + "}\\label{s" + number + "}\nText of section " +
                number + ", see page~\\pageref{s1}.\n";
    // Breaks the page after sections 4, 8 and so on up to 80, which gives 20 groups of four. The
    // groups move as a whole when the contents grow.
    if (section % 4 == 0) document += "\\clearpage\n";
  }
  return document + "\\end{document}\n";
}

std::string pdf_text(const std::string& pdf) {
  // The dash sends the text to standard output. Text is compared because two PDF files of the same
  // document differ in their dates and identifiers.
  const auto output = test::run_or_fail("pdftotext", {"-layout", pdf, "-"});
  EXPECT_TRUE(output.status.success()) << output.stderr_bytes;
  return output.stdout_bytes;
}

TEST_F(CompileIntegration, EngineRerunsWhileItAsksSoPageNumbersMatchAHandRun) {
  const auto document = document_with_long_contents();
  project_.write("main.tex", document);
  const auto messages = compile_to_end();
  expect_one_final_message_last(messages);
  EXPECT_EQ(messages.back()["success"], true);
  // The first pass has no contents to print, the second prints them and moves the sections, and
  // the third prints the moved page numbers.
  EXPECT_EQ(engine_passes(messages), 3);

  // By hand: the engine again until its log no longer asks for a rerun.
  ScratchFolder by_hand("by-hand");
  by_hand.write("main.tex", document);
  // The limit ends the loop for a document that would ask for a rerun forever; normally the first
  // output without "Rerun" ends it.
  for (int pass = 1; pass <= 10; ++pass) {
    // In nonstopmode the engine does not wait at the terminal when it meets an error.
    const auto output = test::run_or_fail("/usr/bin/pdflatex", {"-interaction=nonstopmode", "main.tex"},
                                          platform::Environment::current(), by_hand.text());
    ASSERT_TRUE(output.status.success()) << output.stdout_bytes;
    if (output.stdout_bytes.find("Rerun") == std::string::npos) break;
  }
  const auto expected = pdf_text((by_hand.path() / "main.pdf").string());
  // Two empty or broken texts would also compare equal, so the expected one is checked first.
  ASSERT_NE(expected.find("The last section is on page"), std::string::npos);
  EXPECT_EQ(pdf_text(build_path("main.pdf")), expected);
}

TEST_F(CompileIntegration, AReferenceThatStaysUndefinedRerunsOnce) {
  project_.write("main.tex",
                 "\\documentclass{article}\n\\begin{document}\nSee~\\ref{nowhere}.\n"
                 "\\end{document}\n");
  const auto messages = compile_to_end();
  expect_one_final_message_last(messages);
  EXPECT_EQ(messages.back()["success"], true);
  // LaTeX warns about the undefined reference after the rerun as well, but another pass could not
  // change anything. One pass and one rerun make 2.
  EXPECT_EQ(engine_passes(messages), 2);
}

TEST_F(CompileIntegration, BiberMissingIsReportedAndTheRunGoesOn) {
  project_.write("refs.bib", kReferences);
  project_.write("main.tex", kBiberDocument);
  // The tools are looked up in the given folder, which holds no biber, so one installed in
  // /usr/bin does not help.
  const auto messages = compile_to_end("main.tex", bin_with_pdflatex_only());
  expect_one_final_message_last(messages);
  EXPECT_EQ(step_summary(messages),
            (Steps{"Running biber...",
                   "biber failed to start: No such file or directory (os error 2)",
                   "Finished:true"}));
  const auto failed = std::ranges::find_if(messages, [](const Json& message) {
    return test::line_of(message).starts_with("biber failed");
  });
  // An Error message would be a final one; a tool that cannot start only adds a line to the
  // output, and the run continues.
  EXPECT_EQ((*failed)["type"], "StderrLine");
  // The pass after the failed tool still lacks the citations: one rerun.
  EXPECT_EQ(engine_passes(messages), 3);
}

// Holds `entry` immutable (chattr +i) for its life: even its owner, root
// included, can then neither replace it nor, for a folder, add or remove
// entries in it.
class ImmutableEntry {
 public:
  // Setting the flag takes root, and the file system must support it. Where either is missing the
  // object holds nothing, so a caller has to ask locked() before relying on it.
  explicit ImmutableEntry(std::filesystem::path entry) : entry_(std::move(entry)) {
    locked_ = geteuid() == 0 && set("+i");
  }
  ~ImmutableEntry() {
    // An entry left immutable could not be deleted, and the scratch folder would stay behind.
    if (locked_) set("-i");
  }
  bool locked() const { return locked_; }

 private:
  // A chattr that cannot be started or does not end in time counts as a refusal, not as a test
  // failure.
  bool set(const char* flag) const {
    platform::ProcessSpec spec;
    spec.program = "chattr";
    spec.arguments = {flag, entry_.string()};
    const auto output = platform::run_to_end(spec, std::chrono::milliseconds(10s));
    return output && output->status.success();
  }

  std::filesystem::path entry_;
  bool locked_ = false;
};

// The engine ends with code 0 when it cannot replace its SyncTeX file (it
// may say "Can't rename", or nothing when the folder refuses): the lookups
// would answer from the earlier document, so the build has failed.
TEST_F(CompileIntegration, BuildFolderThatKeepsTheEarlierSyncTexFileFinishesFalse) {
  // The first round locks the SyncTeX file, the second, with the empty name, the folder around it.
  for (const std::string& locked : {std::string("main.synctex.gz"), std::string()}) {
    SCOPED_TRACE(locked.empty() ? "the build folder immutable" : "the SyncTeX file immutable");
    std::filesystem::remove_all(project_.path() / ".lumeno");
    project_.write("main.tex", kOnePass);
    // This build has to succeed, as it makes the SyncTeX file that the next one will fail to
    // replace.
    ASSERT_EQ(step_summary(compile_to_end()), Steps{"Finished:true"});
    const auto synctex = build_path("main.synctex.gz");
    const auto earlier = std::filesystem::last_write_time(synctex);
    project_.write("main.tex",
                   "\\documentclass{article}\n\\begin{document}\nChanged.\n\\end{document}\n");
    // Lives to the end of the round, so the flag is gone before the next round deletes the build
    // folder.
    ImmutableEntry lock(build_path(locked));
    if (!lock.locked()) GTEST_SKIP() << "chattr +i needs root and a file system that has it";

    const auto messages = compile_to_end();
    expect_one_final_message_last(messages);
    EXPECT_EQ(step_summary(messages), Steps{"Finished:false"});
    // The PDF path is reported although the run failed, so a result with a path is not yet a
    // success.
    EXPECT_EQ(messages.back()["pdf_path"], build_path("main.pdf"));
    const auto refusal = std::ranges::find_if(messages, [](const Json& message) {
      return test::line_of(message).starts_with("! Cannot replace ");
    });
    ASSERT_NE(refusal, messages.end());
    EXPECT_EQ(test::line_of(*refusal),
              "! Cannot replace " + synctex + ": Operation not permitted (os error 1)");
    // The unchanged time shows that the file is still the one from the first build.
    EXPECT_EQ(std::filesystem::last_write_time(synctex), earlier);
  }
}

TEST_F(CompileIntegration, DocumentWithAnErrorFinishesFalseWithItsPdf) {
  project_.write("main.tex",
                 "\\documentclass{article}\n\\begin{document}\nA \\undefinedmacro.\n\\end{document}\n");
  const auto messages = compile_to_end();
  expect_one_final_message_last(messages);
  // TeX goes on after an undefined macro and still writes its pages, so the run has a PDF to name
  // but counts as failed.
  EXPECT_EQ(step_summary(messages), Steps{"Finished:false"});
  EXPECT_EQ(messages.back()["pdf_path"], build_path("main.pdf"));
  EXPECT_TRUE(std::ranges::any_of(messages, [](const Json& message) {
    return test::line_of(message).find("Undefined control sequence") !=
           std::string::npos;
  }));
}

TEST_F(CompileInstallingPackages, MissingPackageIsInstalledAndTheCompileRetried) {
  TlmgrHome home;
  // Replaces the application, so it has to come before the compile.
  use_environment(home.environment());
  project_.write("main.tex",
                 "\\documentclass{article}\n\\usepackage{lumenodemo}\n\\begin{document}\n"
                 "\\lumenodemo\n\\end{document}\n");
  const auto messages = compile_to_end();
  expect_one_final_message_last(messages);
  // The first compile counts as attempt 1, which is why the retry after the installation is
  // announced as 2 of 5.
  EXPECT_EQ(step_summary(messages),
            (Steps{"PackageInstall:Resolving package for lumenodemo.sty...",
                   "PackageInstall:Installing lumenodemo...", "PackageInstall:Installed lumenodemo",
                   "PackageInstall:Retrying compilation (attempt 2/5)", "Finished:true"}));
  std::vector<Json> installs;
  std::ranges::copy_if(messages, std::back_inserter(installs),
                       [](const Json& message) { return message["type"] == "PackageInstall"; });
  ASSERT_EQ(installs.size(), 4u);
  // These messages were parsed and written again, and Json sorts keys by name: file comes first
  // and type last here, while the text sent to the page starts with type.
  EXPECT_EQ(installs[0].dump(),
            R"j({"file":"lumenodemo.sty","message":"Resolving package for lumenodemo.sty...","package":null,"status":"resolving","type":"PackageInstall"})j");
  EXPECT_EQ(installs[1]["package"], "lumenodemo");
  EXPECT_EQ(installs[2]["status"], "installed");
  // The retry belongs to no single file, so the field is null.
  EXPECT_EQ(installs[3]["file"], nullptr);
  EXPECT_EQ(messages.back()["pdf_path"], build_path("main.pdf"));
  // The first pass stops at the missing file and the second completes the document, which needs no
  // rerun.
  EXPECT_EQ(engine_passes(messages), 2);
}

TEST_F(CompileIntegration, MissingFilesNoPackageProvidesEndTheRunFalse) {
  struct Case {
    const char* name;
    const char* main_file;
    const char* document;
    std::string file;
    std::string package;
    std::string failure_start;
  };
  // In the last case LaTeX adds the extension itself, so chap1 is reported missing as chap1.tex,
  // and the package name tried is the part before the dot.
  const std::vector<Case> cases = {
      {"a package the repository lacks", "main.tex",
       "\\documentclass{article}\n\\usepackage{lumenoabsent}\n\\begin{document}x\\end{document}\n",
       "lumenoabsent.sty", "lumenoabsent", "tlmgr install failed: "},
      {"a package tlmgr says it installed but did not (not relocatable)", "main.tex",
       "\\documentclass{article}\n\\usepackage{lumenofixed}\n\\begin{document}x\\end{document}\n",
       "lumenofixed.sty", "lumenofixed",
       "tlmgr install ended without error, but lumenofixed.sty is still not found"},
      {"a missing \\input", "main.tex",
       "\\documentclass{article}\n\\begin{document}\n\\input{chap1}\n\\end{document}\n",
       "chap1.tex", "chap1", "tlmgr install failed: "},
  };
  TlmgrHome home;
  use_environment(home.environment());
  for (const auto& item : cases) {
    SCOPED_TRACE(item.name);
    // Clears the sources together with the build folder, so no file of the case before can be
    // found.
    std::filesystem::remove_all(project_.path());
    std::filesystem::create_directories(project_.path());
    project_.write(item.main_file, item.document);
    const auto messages = compile_to_end(item.main_file);
    expect_one_final_message_last(messages);
    const auto steps = step_summary(messages);
    // Has to hold before the four steps are read by index.
    ASSERT_EQ(steps.size(), 4u) << ::testing::PrintToString(steps);
    EXPECT_EQ(steps[0], "PackageInstall:Resolving package for " + item.file + "...");
    EXPECT_EQ(steps[1], "PackageInstall:Installing " + item.package + "...");
    // Only the beginning is compared; the words after it are not pinned.
    EXPECT_TRUE(steps[2].starts_with("PackageInstall:Failed to install " + item.package + ": " +
                                     item.failure_start))
        << steps[2];
    EXPECT_EQ(steps[3], "Finished:false");
    // A failed installation is not followed by a retry, so the engine ran once.
    EXPECT_EQ(engine_passes(messages), 1);
  }
}

// The main file renamed or deleted after the folder was opened: the engine
// names it missing, in the form of its command line, and the run ends there.
TEST_F(CompileIntegration, MissingMainFileIsNotLookedUpAsAPackage) {
  // With a working tlmgr in place, a wrong lookup would show up as PackageInstall steps below.
  TlmgrHome home;
  use_environment(home.environment());
  project_.write("renamed.tex", kOnePass);
  // The names cover a subfolder, a leading dash, a leading backslash and a blank, which the engine
  // could each report in a form of its own.
  for (const std::string main_file :
       {"main.tex", "chapters/main.tex", "-main.tex", "\\main.tex", "my main.tex"}) {
    SCOPED_TRACE(main_file);
    const auto messages = compile_to_end(main_file);
    expect_one_final_message_last(messages);
    EXPECT_EQ(step_summary(messages), Steps{"Finished:false"});
    EXPECT_EQ(engine_passes(messages), 1);
    EXPECT_TRUE(std::ranges::any_of(messages, [](const Json& message) {
      return test::line_of(message).starts_with("! I can't find file `");
    }));
  }
}

TEST_F(CompileIntegration, StoppingAnEndlessDocumentLeavesNoEngine) {
  project_.write("main.tex", kEndless);
  auto channel = std::make_shared<MessageLog>();
  ASSERT_TRUE(compile(channel));
  // TeX's terminal output waits in its buffer while it loops: the parked
  // engine is what tells it runs.
  ASSERT_TRUE(test::wait_until([&] { return !app_->states.compile.engine_process->empty(); }));
  EXPECT_TRUE(runs_child_named("pdflatex"));

  // Returns whether stopping worked; the run's own final message follows on the channel and is
  // waited for next.
  EXPECT_TRUE(stop_compilation(app_->states.compile));
  const auto final_message = channel->wait_for_final();
  ASSERT_TRUE(final_message);
  EXPECT_EQ((*final_message)["type"], "Finished");
  EXPECT_EQ((*final_message)["success"], false);
  EXPECT_EQ(std::ranges::count_if(channel->parsed(), MessageLog::is_final), 1);
  // A killed child that nobody has waited for would still be listed, so this also shows that the
  // engine was reaped.
  EXPECT_FALSE(runs_child_named("pdflatex"));
  EXPECT_TRUE(app_->states.compile.engine_process->empty());
}

TEST_F(CompileInstallingPackages, StoppingInAnyStepFinishesFalse) {
  const auto started = project_.path() / "step-started";
  const auto first_done = project_.path() / "first-pass-done";
  project_.write("refs.bib", kReferences);
  struct Case {
    const char* name;
    const char* document;
    std::string pdflatex;  // the stand-in scripts of the bin folder
    std::string tool_name;
    std::string tool;
  };
  // The marker file tells the test that the step has begun. With exec the sleep takes the place of
  // the shell, so stopping the child leaves no sleep behind.
  const std::string wait_here = "touch '" + started.string() + "'\nexec sleep 60\n";
  // In the BibTeX case the engine script acts by call: the first call runs the real engine and
  // leaves first-pass-done, the second finds that file and waits. The stop then falls into the
  // pass after the tool.
  const std::vector<Case> cases = {
      {"in Biber", kBiberDocument, "exec /usr/bin/pdflatex \"$@\"\n", "biber", wait_here},
      {"in the pass after BibTeX", kBibtexDocument,
       "if [ -e '" + first_done.string() + "' ]; then\n" + wait_here +
           "fi\n/usr/bin/pdflatex \"$@\"\nstatus=$?\ntouch '" + first_done.string() +
           "'\nexit $status\n",
       "bibtex", "exec /usr/bin/bibtex \"$@\"\n"},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.name);
    // A marker left by the case before would end the wait at once, before this case reached its
    // step.
    std::filesystem::remove(started);
    std::filesystem::remove(first_done);
    std::filesystem::remove_all(project_.path() / ".lumeno");
    project_.write("main.tex", item.document);
    bin_.write_script("pdflatex", item.pdflatex);
    bin_.write_script(item.tool_name, item.tool);
    auto channel = std::make_shared<MessageLog>();
    ASSERT_TRUE(compile(channel, "main.tex", bin_.text()));
    ASSERT_TRUE(test::wait_until([&] { return std::filesystem::exists(started); }));
    EXPECT_TRUE(stop_compilation(app_->states.compile));
    const auto final_message = channel->wait_for_final();
    ASSERT_TRUE(final_message);
    // The first pass had written its PDF before the stop, and the message names it although
    // success is false.
    EXPECT_EQ(final_message->dump(), R"j({"pdf_path":")j" + build_path("main.pdf") +
                                         R"j(","success":false,"type":"Finished"})j");
    // In the Biber case only the first pass ran. In the BibTeX case the second call of the script
    // sleeps and prints no banner, so the count is 1 there too.
    EXPECT_EQ(engine_passes(channel->parsed()), 1) << "no pass after the stopped step";
    EXPECT_FALSE(runs_child_named("sleep"));
    EXPECT_TRUE(app_->states.compile.engine_process->empty());
  }

  // Stopped while a package is being installed: the install ends, no retry.
  TlmgrHome home;
  use_environment(home.environment());
  project_.write("main.tex", "\\documentclass{article}\n\\usepackage{lumenodemo}\n"
                             "\\begin{document}x\\end{document}\n");
  auto channel = std::make_shared<MessageLog>();
  ASSERT_TRUE(compile(channel));
  // Stopping on this message makes sure that the installation has been reached and not just the
  // lookup before it.
  ASSERT_TRUE(channel->wait_for([](const Json& message) {
    return test::text_of(message) == "Installing lumenodemo...";
  }));
  EXPECT_TRUE(stop_compilation(app_->states.compile));
  const auto final_message = channel->wait_for_final();
  ASSERT_TRUE(final_message);
  EXPECT_EQ((*final_message)["success"], false);
  const auto steps = step_summary(channel->parsed());
  EXPECT_EQ(std::ranges::count(steps, "PackageInstall:Retrying compilation (attempt 2/5)"), 0);
  // The one pass is the one that found the package missing.
  EXPECT_EQ(engine_passes(channel->parsed()), 1);
}

TEST_F(CompileIntegration, NewCompileStopsTheRunningOneWhichFinishesFalse) {
  const auto marker = project_.path() / "biber-started";
  // Called for the script it writes; the returned path is the same as bin_.text().
  bin_with_pdflatex_only();
  bin_.write_script("biber", "touch '" + marker.string() + "'\nexec sleep 60\n");
  project_.write("refs.bib", kReferences);
  project_.write("newer.tex", kOnePass);
  struct Case {
    const char* name;
    const char* older_document;
    // Tells when the older run has reached the step in which the newer one should interrupt it.
    std::function<bool()> older_is_running;
  };
  const std::vector<Case> cases = {
      {"during an engine pass", kEndless,
       [&] { return !app_->states.compile.engine_process->empty(); }},
      // Between engine passes: the older run must not start its next pass
      // over the newer run's engine.
      {"during Biber", kBiberDocument, [&] { return std::filesystem::exists(marker); }},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.name);
    // The marker must be gone before the older run starts, as its presence is what the Biber case
    // waits for.
    std::filesystem::remove(marker);
    project_.write("older.tex", item.older_document);
    auto older = std::make_shared<MessageLog>();
    ASSERT_TRUE(compile(older, "older.tex", bin_.text()));
    ASSERT_TRUE(test::wait_until(item.older_is_running));

    auto newer = std::make_shared<MessageLog>();
    // Nothing stops the older run explicitly: starting a second one on the same compile state has
    // to do it.
    ASSERT_TRUE(compile(newer, "newer.tex", bin_.text()));
    const auto older_final = older->wait_for_final();
    ASSERT_TRUE(older_final);
    EXPECT_EQ((*older_final)["type"], "Finished");
    EXPECT_EQ((*older_final)["success"], false);
    // No pass after the one that was running (an engine killed in its first
    // pass may not have flushed its banner).
    EXPECT_LE(engine_passes(older->parsed()), 1);

    const auto newer_final = newer->wait_for_final();
    ASSERT_TRUE(newer_final);
    EXPECT_EQ((*newer_final)["success"], true);
    // Both runs share the build folder, so the path shows that the newer document was the one
    // finished.
    EXPECT_EQ((*newer_final)["pdf_path"], build_path("newer.pdf"));
    expect_one_final_message_last(newer->parsed());
    EXPECT_FALSE(runs_child_named("pdflatex"));
    EXPECT_FALSE(runs_child_named("sleep"));
    EXPECT_TRUE(app_->states.compile.engine_process->empty());
  }
}

// The window loaded its page anew: the build the old page started is stopped,
// but one the new page started after that moment is not, however late the
// stopping task runs.
TEST_F(CompileIntegration, AGonePageStopsItsBuildButNotALaterOne) {
  project_.write("main.tex", kEndless);
  const auto engine_runs = [&] { return !app_->states.compile.engine_process->empty(); };
  auto older = std::make_shared<MessageLog>();
  ASSERT_TRUE(compile(older));
  ASSERT_TRUE(test::wait_until(engine_runs));
  stop_compilation_of_gone_page(app_->states.compile, app_->handle.tasks());
  const auto older_final = older->wait_for_final();
  ASSERT_TRUE(older_final);
  EXPECT_EQ(step_summary(older->parsed()), Steps{"Finished:false"});
  // Polled, as the engine's exit is not tied to a call that this test has waited for.
  EXPECT_TRUE(test::wait_until([] { return !runs_child_named("pdflatex"); }));

  // As the window does: the running build is read when the page goes, and
  // the stop comes after a newer build has begun.
  auto& generation = *app_->states.compile.generation;
  // Taken before the newer build starts, so it stands for the build of the page that went away.
  const auto at_page_end = generation.latest();
  auto newer = std::make_shared<MessageLog>();
  ASSERT_TRUE(compile(newer));
  ASSERT_TRUE(test::wait_until(engine_runs));
  // Starting the newer build moved the generation on, so the remembered value is no longer
  // current: the call returns false and leaves the newer engine alone.
  EXPECT_FALSE(generation.advance_if_current(at_page_end, *app_->states.compile.engine_process));
  EXPECT_TRUE(engine_runs());
  // No final message within 200 ms, as the endless document is still running. The fixture's
  // destructor stops it.
  EXPECT_FALSE(newer->wait_for(MessageLog::is_final, 200ms));
}

TEST_F(CompileIntegration, CallsThatStartNoBuild) {
  // No TeX Live anywhere: an empty PATH folder and a home without one.
  ScratchFolder empty_path("path");
  auto environment = platform::Environment::current();
  environment.set("PATH", empty_path.text());
  environment.set("HOME", home_.text());
  use_environment(environment);
  auto channel = std::make_shared<MessageLog>();
  project_.write("main.tex", kOnePass);
  // Without a given folder the installation has to be detected, and this environment offers none.
  auto started = compile(channel, "main.tex", std::nullopt);
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error(), "No TeX Live installation found. Install TeX Live from the status bar.");

  // An engine name has to match exactly: a trailing blank, capital letters, a path and the empty
  // string are refused as well as options and format names.
  for (const std::string engine : {"tex", "-ini", "&pdflatex", "pdflatex ", "PDFLATEX",
                                   "/usr/bin/pdflatex", "../pdflatex", ""}) {
    SCOPED_TRACE(engine);
    started = compile(channel, "main.tex", "/usr/bin", engine);
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error(), "Unsupported engine: " + engine);
  }

  // A plain file as the project root makes creating the build folder below it fail with error 20.
  const ScratchFolder file_root;
  const auto root_file = file_root.write("plain-file", "x");
  started = compile_latex(root_file.string(), "main.tex", "pdflatex", "/usr/bin",
                          app_->states.compile, channel, app_->handle);
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error(), "Failed to create build directory: Not a directory (os error 20)");
  // The channel served all the calls above; a build that does not start reports through the return
  // value alone.
  EXPECT_TRUE(channel->messages().empty());
}

TEST_F(CompileIntegration, EngineThatCannotStartEndsWithErrorOnly) {
  project_.write("main.tex", kOnePass);
  // The folder is not checked when the run starts, so the start succeeds and the failure arrives
  // as a message.
  const auto messages = compile_to_end("main.tex", "/nonexistent/texlive/bin");
  // The Error is final by itself, with no Finished after it.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].dump(),
            R"j({"message":"Failed to start compilation: No such file or directory (os error 2)","type":"Error"})j");
}

TEST_F(CompileIntegration, Latin1LogLineArrivesReadableAndTheRunGoesOn) {
  project_.write("main.tex",
                 "\\documentclass{article}\n\\begin{document}\n\\typeout{caf\xe9 au lait}\nx\n"
                 "\\end{document}\n");
  const auto messages = compile_to_end();
  expect_one_final_message_last(messages);
  EXPECT_EQ(messages.back()["success"], true);
  // The single byte E9 is not valid UTF-8 and arrives as EF BF BD, the replacement character, so
  // the line can be sent as JSON.
  const auto latin1 = std::ranges::find_if(
      messages, [](const Json& message) { return test::line_of(message) == "caf\xef\xbf\xbd au lait"; });
  ASSERT_NE(latin1, messages.end());
  // Searches from the repaired line onwards, since an earlier match would not show that the output
  // continued.
  EXPECT_TRUE(std::any_of(latin1, messages.end(), [](const Json& message) {
    return test::line_of(message).starts_with("Output written on");
  })) << "lines after the Latin-1 one still arrive";
}

TEST_F(CompileIntegration, MainFileThatLooksLikeAnOptionOrTexCodeIsCompiledAsAFile) {
  // "\\x.tex" read as TeX code stops at the undefined \\x and writes no PDF.
  for (const std::string main_file : {"-draftmode.tex", "\\x.tex", "\\relax\\y.tex"}) {
    SCOPED_TRACE(main_file);
    project_.write(main_file, kOnePass);
    const auto messages = compile_to_end(main_file);
    expect_one_final_message_last(messages);
    // Drops the four characters of ".tex": "-draftmode.tex" gives "-draftmode.pdf". A backslash is
    // an ordinary character in a file name here.
    const std::string pdf = main_file.substr(0, main_file.size() - 4) + ".pdf";
    EXPECT_EQ(messages.back()["success"], true);
    EXPECT_EQ(messages.back()["pdf_path"], build_path(pdf));
    EXPECT_TRUE(std::filesystem::exists(build_path(pdf)));
  }
}

TEST_F(CompileIntegration, CommandRowsThroughTheDispatcher) {
  // Goes the way a call from the page takes, from command name and JSON arguments to the answer,
  // using the application's own pool and handle.
  const CommandTable table(compile_command_rows());
  CommandDispatcher dispatcher(table, app_->tasks, app_->handle);
  lumeno::testing::AnswerBook book;
  project_.write("main.tex", kOnePass);
  Json arguments = {{"projectRoot", project_.text()},
                    {"mainFile", "main.tex"},
                    {"engine", "pdflatex"},
                    {"onEvent", "__lumeno_channel__:7"}};
  dispatcher.invoke(CallRequest("compile_latex", arguments, book.responder("compile")));
  const auto answer = book.wait_for("compile");
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->resolved) << answer->text;
  // The call is answered with null and carries no build result; that comes later on the channel.
  EXPECT_EQ(answer->text, "null");
  // The number is the one at the end of the onEvent argument, which is how the command knew where
  // to send.
  auto channel = app_->channels.channel(7);
  ASSERT_TRUE(test::wait_until([&] {
    // Compares the text as sent, in which type is the first key.
    const auto messages = channel->messages();
    return !messages.empty() && messages.back().starts_with("{\"type\":\"Finished\"");
  }));
  const auto messages = channel->messages();
  std::string run;
  for (const auto& message : messages) run += message + "\n";
  EXPECT_EQ(messages.back(),
            R"j({"type":"Finished","success":true,"pdf_path":")j" + build_path("main.pdf") + "\"}")
      << run;

  // The missing argument has to be named in the rejection, so a caller can tell which one it left
  // out.
  arguments.erase("engine");
  dispatcher.invoke(CallRequest("compile_latex", arguments, book.responder("no engine")));
  const auto rejected = book.wait_for("no engine");
  ASSERT_TRUE(rejected);
  EXPECT_FALSE(rejected->resolved);
  EXPECT_NE(rejected->text.find("`engine`"), std::string::npos) << rejected->text;

  // The only build has finished by now, so this also shows that stopping with nothing to stop is
  // answered normally.
  dispatcher.invoke(CallRequest("stop_compilation", Json::object(), book.responder("stop")));
  const auto stopped = book.wait_for("stop");
  ASSERT_TRUE(stopped);
  EXPECT_EQ(stopped->text, "null");
}

}  // namespace
}  // namespace lumeno::compile
