/*
 * Drives one engine pass at a time, from the command line it builds to the outcome it returns,
 * using real pdflatex where TeX's behaviour matters and small shell scripts where exact output
 * does. The fixture holds what a pass shares with the rest of a build: the slot with the running
 * engine, the generation counter, the message channel and the task pool. A run is begun first, and
 * its generation number then decides whether a pass may still start an engine. Tests that stop or
 * overtake a pass run it on a second thread, since the call blocks until its engine has ended.
 */
#include "commands/compile/engine_pass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "commands/compile/build_subfolders.h"
#include "commands/compile/compile_state.h"
#include "commands/compile/stop_compilation.h"
#include "compile_test_support.h"
#include "lib/task_pool.h"

namespace lumeno::compile {
namespace {

using test::MessageLog;
using test::ScratchFolder;

// One build's worth of pieces: a project, a state, a run holding the current
// generation, a channel and a pool.
class EnginePassTest : public ::testing::Test {
 protected:
  // Every member is already built when this body runs, so run_ starts out blank and gets its slot,
  // counter and number here, from state_. The build folder has to exist before a pass, because it
  // is handed to the engine as its output directory.
  EnginePassTest() {
    std::filesystem::create_directories(build_folder());
    run_ = begin_run();
  }

  // A pass that a failed check left running would hold the pool's destructor.
  ~EnginePassTest() override { (void)stop_compilation(state_); }

  std::string root() const { return project_.text(); }
  std::string build_folder() const { return project_.text() + "/.lumeno/build"; }

  // Advancing the counter makes every earlier RunControl stale and takes whatever engine is parked
  // in the slot. The returned run shares the slot and counter with state_ but keeps its own copy
  // of the number, which is how a pass can later tell that it has been overtaken.
  RunControl begin_run() {
    const auto generation = state_.generation->advance(*state_.engine_process).generation;
    return RunControl{state_.engine_process, state_.generation, generation};
  }

  std::expected<PassOutcome, std::string> pass(const std::string& engine,
                                               const std::string& main_file,
                                               const RunControl& run) {
    return run_engine_pass(EngineCall{engine, main_file, root(), build_folder()},
                           platform::Environment::current(), run, channel_, tasks_);
  }

  // Uses the fixture's first run. Once begin_run has been called again, or the build stopped, this
  // overload stands for the outdated run, and the tests below rely on that.
  std::expected<PassOutcome, std::string> pass(const std::string& engine,
                                               const std::string& main_file) {
    return pass(engine, main_file, run_);
  }

  // The lines sent on the channel, as "out:" or "err:" and the line.
  std::vector<std::string> sent_lines() {
    // Any type other than StdoutLine is labelled "err:", so an unexpected kind of message shows up
    // as a mismatch instead of being dropped.
    std::vector<std::string> lines;
    for (const auto& message : channel_->parsed()) {
      lines.push_back((message["type"] == "StdoutLine" ? "out:" : "err:") +
                      test::line_of(message));
    }
    return lines;
  }

  ScratchFolder project_;
  CompileState state_;
  RunControl run_;
  std::shared_ptr<MessageLog> channel_ = std::make_shared<MessageLog>();
  // Declared last and so destroyed first, while the channel and state its tasks may use still
  // exist. The destructor body above runs before that and ends any engine a task could be waiting
  // for.
  TaskPool tasks_;
};

TEST_F(EnginePassTest, RealPdflatexStreamsEveryLineItCollects) {
  project_.write("main.tex", "\\documentclass{article}\\begin{document}Hello\\end{document}\n");
  const auto outcome = pass("/usr/bin/pdflatex", "main.tex");
  ASSERT_TRUE(outcome) << outcome.error();
  EXPECT_TRUE(outcome->success);
  EXPECT_TRUE(std::filesystem::exists(build_folder() + "/main.pdf"));
  EXPECT_TRUE(std::filesystem::exists(build_folder() + "/main.synctex.gz"));
  // Every collected line went out first, in the order read.
  std::vector<std::string> sent;
  for (const auto& message : channel_->parsed()) sent.push_back(message["line"]);
  // Comparing in exact order works here because the lines come from one stream. With output on
  // stderr as well, the outcome would list those lines last, whatever order they were sent in.
  EXPECT_EQ(sent, outcome->lines);
  EXPECT_TRUE(std::ranges::any_of(outcome->lines, [](const std::string& line) {
    return line.starts_with("Output written on");
  }));
  EXPECT_TRUE(state_.engine_process->empty());
}

TEST_F(EnginePassTest, AnEngineThatCannotStartFailsWithNothingSent) {
  const auto outcome = pass(root() + "/no-such-engine", "main.tex");
  ASSERT_FALSE(outcome);
  // The missing executable gives an error value, unlike an engine that runs and fails, which gives
  // an outcome with success false.
  EXPECT_EQ(outcome.error(), "Failed to start compilation: No such file or directory (os error 2)");
  EXPECT_TRUE(channel_->messages().empty());
  EXPECT_TRUE(state_.engine_process->empty());
}

// Stand-in engines for what a real TeX cannot be made to print.
TEST_F(EnginePassTest, LinesOfBothStreamsAreSplitSentAndCollectedStdoutFirst) {
  // The two lists differ because the outcome has a fixed order, stdout before stderr, while the
  // channel gets lines as they are read from two streams.
  struct Case {
    const char* name;
    const char* script;
    bool success;
    std::vector<std::string> lines;       // the outcome's
    std::vector<std::string> sent_sorted;  // what reached the channel, in any order
  };
  // The doubled backslashes leave the escapes for the shell's printf. A line ends at LF and loses
  // one CR before it, so a CR LF b LF c gives a, b and c, with the unterminated c still counted.
  // Octal 351 is the single byte E9, which is not valid UTF-8 by itself, so it arrives as EF BF
  // BD, the replacement character, and the lines after it are still read.
  const std::vector<Case> cases = {
      {"line ends: CRLF, LF, none", "printf 'a\\r\\nb\\nc'\n", true, {"a", "b", "c"},
       {"out:a", "out:b", "out:c"}},
      {"a carriage return inside a line stays", "printf 'x\\ry\\n'\n", true, {"x\ry"}, {"out:x\ry"}},
      {"three out, two err: outcome has stdout first",
       "echo e1 >&2; echo o1; echo e2 >&2; echo o2; echo o3\n", true,
       {"o1", "o2", "o3", "e1", "e2"}, {"err:e1", "err:e2", "out:o1", "out:o2", "out:o3"}},
      {"exit code 1 after printing", "echo partial; exit 1\n", false, {"partial"}, {"out:partial"}},
      {"a non-UTF-8 line is kept readable and reading goes on",
       "printf 'before\\ncaf\\351\\nafter\\n'; echo err >&2\n", true,
       {"before", "caf\xef\xbf\xbd", "after", "err"},
       {"err:err", "out:after", "out:before", "out:caf\xef\xbf\xbd"}},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.name);
    // A fresh log for each case, as the messages of earlier cases would otherwise be counted
    // again.
    auto channel = std::make_shared<MessageLog>();
    channel_ = channel;
    const auto engine = project_.write_script("engine.sh", item.script);
    const auto outcome = pass(engine.string(), "main.tex");
    ASSERT_TRUE(outcome) << outcome.error();
    EXPECT_EQ(outcome->success, item.success);
    EXPECT_EQ(outcome->lines, item.lines);
    auto sent = sent_lines();
    // Sorting removes the chance order between the streams. The expected lists are written sorted
    // too, with "err:" before "out:".
    std::ranges::sort(sent);
    EXPECT_EQ(sent, item.sent_sorted);
  }
}

TEST_F(EnginePassTest, ArgumentsKeepTheMainFileAFileAndTheLogUnwrapped) {
  // The brackets show where each argument begins and ends, so a name split at a blank would appear
  // as two bracketed lines. The script also prints its working folder and the variable that sets
  // TeX's line width, which would otherwise break long log lines.
  const auto engine = project_.write_script(
      "engine.sh", "for a in \"$@\"; do echo \"[$a]\"; done; echo \"pwd=$(pwd)\"; "
                   "echo \"max_print_line=$max_print_line\"\n");
  struct Case {
    std::string main_file;
    std::string passed;
  };
  // TeX reads a leading "-" as an option and a leading "&" as the name of a format to load.
  // Putting "./" in front keeps both plain file names, while names without such a start pass
  // unchanged.
  const std::vector<Case> cases = {
      {"main.tex", "[main.tex]"},
      {"chapters/intro.tex", "[chapters/intro.tex]"},
      {"-shell-escape.tex", "[./-shell-escape.tex]"},
      {"&latex.tex", "[./&latex.tex]"},
      {"with blank.tex", "[with blank.tex]"},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.main_file);
    channel_ = std::make_shared<MessageLog>();
    const auto outcome = pass(engine.string(), item.main_file);
    ASSERT_TRUE(outcome) << outcome.error();
    EXPECT_EQ(outcome->lines,
              (std::vector<std::string>{"[-interaction=nonstopmode]", "[-file-line-error]",
                                        "[-synctex=1]", "[-output-directory=" + build_folder() + "]",
                                        item.passed, "pwd=" + root(), "max_print_line=10000"}));
  }
}

TEST_F(EnginePassTest, BuildFolderWithABlankReachesTheEngineAsOneArgument) {
  // Shadows nothing in the fixture: this second project has its own root and build folder, so the
  // call is spelled out instead of going through pass().
  ScratchFolder project("with blank");
  const std::string build = project.text() + "/.lumeno/build";
  std::filesystem::create_directories(build);
  project.write("main.tex", "\\documentclass{article}\\begin{document}x\\end{document}\n");
  const auto outcome =
      run_engine_pass(EngineCall{"/usr/bin/pdflatex", "main.tex", project.text(), build},
                      platform::Environment::current(), run_, channel_, tasks_);
  ASSERT_TRUE(outcome) << outcome.error();
  EXPECT_TRUE(outcome->success);
  EXPECT_TRUE(std::filesystem::exists(build + "/main.pdf"));
}

TEST_F(EnginePassTest, SourceSubfoldersAreMadeInTheBuildFolder) {
  // Each \include makes TeX write an .aux file under the same relative path in the output
  // directory. TeX does not create folders there, so a missing one would fail the run.
  project_.write("main.tex", "\\documentclass{article}\\begin{document}\\include{chapters/intro}"
                             "\\include{parts/deep/end}\\include{caf\xe9/x}\\end{document}\n");
  project_.write("chapters/intro.tex", "Intro.\n");
  project_.write("parts/deep/end.tex", "End.\n");
  project_.write("caf\xe9/x.tex", "Latin-1 folder name.\n");
  project_.write("figures/plot.png", "not a source");
  project_.write("notes/.draft.tex", "a hidden file");
  project_.write(".hidden/notes.tex", "x");
  project_.write("node_modules/pkg/x.tex", "x");
  project_.write("target/y.tex", "x");
  // The link sits alone in its folder, so "linked" could be reported only by following it into
  // chapters.
  std::filesystem::create_directories(project_.path() / "linked");
  std::filesystem::create_directory_symlink(project_.path() / "chapters",
                                            project_.path() / "linked/chapters");

  auto folders = source_subfolders(project_.text());
  std::ranges::sort(folders);
  // Only folders that directly hold a source are listed: "parts" is missing, yet making
  // "parts/deep" creates it as well.
  EXPECT_EQ(folders, (std::vector<std::string>{"caf\xe9", "chapters", "parts/deep"}));

  make_build_subfolders(project_.text(), build_folder());
  const auto outcome = pass("/usr/bin/pdflatex", "main.tex");
  ASSERT_TRUE(outcome) << outcome.error();
  EXPECT_TRUE(outcome->success) << ::testing::PrintToString(outcome->lines);
  EXPECT_TRUE(std::filesystem::exists(build_folder() + "/chapters/intro.aux"));
  EXPECT_TRUE(std::filesystem::exists(build_folder() + "/parts/deep/end.aux"));
  // Under the folder's own bytes, not its display text.
  EXPECT_TRUE(std::filesystem::exists(build_folder() + "/caf\xe9/x.aux"));
  // The list covers each reason for leaving a folder out, and also two wrong results: a source's
  // stem taken for a folder, and the Latin-1 name remade from its replacement-character text.
  for (const char* absent : {"figures", "notes", "parts/deep/end", ".hidden", "node_modules",
                             "target", ".lumeno", "linked", "caf\xef\xbf\xbd"}) {
    EXPECT_FALSE(std::filesystem::exists(build_folder() + "/" + absent)) << absent;
  }
}

// An engine that never ends: TeX looping on a macro that calls itself.
constexpr const char* kEndlessDocument = "\\def\\loop{\\loop}\\loop\n";

TEST_F(EnginePassTest, StopKillsTheRunningEngineAndThePassEndsWithoutLines) {
  project_.write("main.tex", kEndlessDocument);
  auto outcome = std::async(std::launch::async, [&] { return pass("/usr/bin/pdflatex", "main.tex"); });
  // TeX's terminal output waits in its buffer while it loops, so the parked
  // engine is what tells the pass is running.
  EXPECT_TRUE(test::wait_until([&] { return !state_.engine_process->empty(); }));
  EXPECT_TRUE(stop_compilation(state_));
  const auto result = outcome.get();
  ASSERT_TRUE(result) << result.error();
  // A killed engine is reported as an ordinary failed outcome, not as an error.
  EXPECT_FALSE(result->success);
  EXPECT_TRUE(result->lines.empty());
  EXPECT_TRUE(state_.engine_process->empty());
  // A second stop right after finds nothing and answers null too.
  EXPECT_TRUE(stop_compilation(state_));

  // The stopped run starts no further engine.
  const auto again = pass("/usr/bin/pdflatex", "main.tex");
  ASSERT_TRUE(again);
  EXPECT_FALSE(again->success);
  EXPECT_TRUE(state_.engine_process->empty());
}

// The script's exec turns the shell itself into sleep, so killing the parked process ends the
// sleeper too and closes its output.
TEST_F(EnginePassTest, AnOvertakenPassLeavesTheNewerEngineInTheSlot) {
  // A stand-in engine that runs until killed, so both runs' engines are known.
  const auto engine = project_.write_script("engine.sh", "echo started; exec sleep 60\n");
  auto older = std::async(std::launch::async, [&] { return pass(engine.string(), "main.tex"); });
  // The older engine must be running before the next run begins; otherwise the older pass might be
  // refused at the start and nothing would be overtaken.
  EXPECT_TRUE(channel_->wait_for([](const Json& m) { return test::line_of(m) == "started"; }));

  // A newer build: takes and kills the older engine, then parks its own.
  const RunControl newer_run = begin_run();
  // Its own log, so the count on channel_ further down speaks for the older run alone.
  auto newer_channel = std::make_shared<MessageLog>();
  auto newer = std::async(std::launch::async, [&] {
    return run_engine_pass(EngineCall{engine.string(), "main.tex", root(), build_folder()},
                           platform::Environment::current(), newer_run, newer_channel, tasks_);
  });
  // No stop was asked for: this returns because beginning the newer run ended the older engine.
  const auto older_result = older.get();
  EXPECT_TRUE(older_result);
  EXPECT_FALSE(older_result->success);
  EXPECT_TRUE(older_result->lines.empty());

  EXPECT_TRUE(newer_channel->wait_for([](const Json& m) { return test::line_of(m) == "started"; }));
  EXPECT_FALSE(state_.engine_process->empty()) << "the newer engine must stay in the slot";
  // The older run can no longer start anything over it.
  const auto older_again = pass(engine.string(), "main.tex");
  EXPECT_TRUE(older_again);
  EXPECT_FALSE(older_again->success);
  // The one message is the first "started". Had the repeated older pass launched its engine, a
  // second would have been sent.
  EXPECT_EQ(channel_->messages().size(), 1u);
  EXPECT_FALSE(state_.engine_process->empty());

  EXPECT_TRUE(stop_compilation(state_));
  const auto newer_result = newer.get();
  ASSERT_TRUE(newer_result);
  EXPECT_FALSE(newer_result->success);
  EXPECT_TRUE(state_.engine_process->empty());
}

}  // namespace
}  // namespace lumeno::compile
