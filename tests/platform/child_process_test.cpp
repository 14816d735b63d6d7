/*
 * Runs real Unix programs through start_process and checks how they start, what they inherit, how
 * their end is reported, and what killing them or dropping their handle does. A typical test
 * describes a program in a ProcessSpec, starts it, works with its pipe ends and then collects the
 * exit status. Closing a stdin pipe is the usual way to let a child end, and a read to the end of
 * its output returns only once the writers are gone, so the order of these steps matters. Two
 * fixtures change the standard input or the signal state of the test process itself and put it
 * back afterwards.
 */
#include "platform/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <future>
#include <latch>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "test_helpers.h"

// Has to be declared outside the namespaces: inside one it would name a different variable from
// the one the C library defines.
extern char** environ;

namespace lumeno::platform {
namespace {

using namespace std::chrono_literals;
using test::collected;
using test::end_of;
using test::ends_within;
using test::read_all;
using test::shell;
using test::start_or_fail;
using test::TempDir;
using test::wait_until_ended_uncollected;
using test::watch;

// The expected errors pair the system's text with the errno value: 2 is ENOENT, 13 is EACCES.
const std::string kNoSuchFile = "No such file or directory (os error 2)";
const std::string kPermissionDenied = "Permission denied (os error 13)";

// Fills in only the program and its arguments; the other fields keep their defaults, which tests
// change afterwards as needed.
ProcessSpec program(std::string name, std::vector<std::string> arguments = {}) {
  ProcessSpec spec;
  spec.program = std::move(name);
  spec.arguments = std::move(arguments);
  return spec;
}

// ---------------------------------------------------------------------------
// Starting

struct StartFailure {
  const char* name;
  ProcessSpec spec;
  std::string error;
};

// A program that cannot be run must make start_process itself fail with the system's reason,
// instead of yielding a child that ends with some exit code.
TEST(StartProcess, ReportsWhyAProgramCouldNotStart) {
  TempDir folder;
  const auto not_executable = folder.write("script.sh", "#!/bin/sh\necho hi\n");
  // Read and write for the owner only. The file exists and has a valid first line, so the missing
  // execute permission is the sole reason to refuse it.
  std::filesystem::permissions(not_executable, std::filesystem::perms::owner_read |
                                                   std::filesystem::perms::owner_write);
  ProcessSpec in_missing_folder = program("/bin/true");
  in_missing_folder.working_directory = folder.path() / "missing";
  // A NUL would cut the text short, so the program would see another path.
  ProcessSpec nul_in_argument = program("/bin/echo", {std::string("a.tex\0-evil", 11)});
  ProcessSpec nul_in_folder = program("/bin/true");
  // The length 7 covers "/tmp", the NUL and "/x". Without it the string would end at "/tmp", an
  // ordinary folder, and the case would test nothing.
  nul_in_folder.working_directory = std::string("/tmp\0/x", 7);
  // The text for EINVAL, the answer expected for a NUL in the program, an argument or the folder
  // alike.
  const std::string invalid = "Invalid argument (os error 22)";

  const std::vector<StartFailure> cases = {
      {"missing absolute path", program(folder.path() / "no-such-program"), kNoSuchFile},
      {"bare name on no PATH entry", program("lumeno-no-such-program"), kNoSuchFile},
      {"missing working directory", in_missing_folder, kNoSuchFile},
      {"file without execute permission", program(not_executable), kPermissionDenied},
      {"a folder", program(folder.path()), kPermissionDenied},
      {"NUL in a program path", program(std::string("/bin/true\0x", 11)), invalid},
      {"NUL in an argument", nul_in_argument, invalid},
      {"NUL in the working folder", nul_in_folder, invalid},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto started = start_process(c.spec);
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error(), c.error);
  }
}

// Paths and file names reach tools as arguments; a shell in between would
// expand them or run what follows a ";".
TEST(StartProcess, PassesEachArgumentVerbatim) {
  // Words a shell would expand, split, unquote or run, plus an empty one, one with a line break
  // and one with non-ASCII bytes.
  const std::vector<std::string> words = {
      "$HOME; echo hi", "*", "a  b", "", "'single' \"double\"", "back\\slash", "$(id)",
      "line\nbreak", "\xC3\xA9t\xC3\xA9",
  };
  // printf repeats its format until the arguments are used up, so nine words give nine bracketed
  // outputs. The empty word shows as "[]", which makes a dropped argument visible.
  ProcessSpec spec = program("printf", {"[%s]\n"});  // a bare name, found on PATH
  spec.arguments.insert(spec.arguments.end(), words.begin(), words.end());
  std::string expected;
  for (const auto& word : words) expected += "[" + word + "]\n";

  auto child = start_or_fail(spec);
  ASSERT_TRUE(child.process);
  EXPECT_EQ(read_all(child.stdout_pipe), expected);
  EXPECT_EQ(read_all(child.stderr_pipe), "");
  const auto status = end_of(*child.process);
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->success());
}

TEST(StartProcess, RunsInTheGivenWorkingDirectory) {
  TempDir folder;
  // With -P the shell prints the folder with symlinks resolved. The expected path is made
  // canonical for the same reason, as the temporary folder may itself be reached through a link.
  auto spec = shell("pwd -P");
  spec.working_directory = folder.path();
  auto child = start_or_fail(spec);
  ASSERT_TRUE(child.process);
  EXPECT_EQ(read_all(child.stdout_pipe),
            std::filesystem::canonical(folder.path()).string() + "\n");
  EXPECT_TRUE(end_of(*child.process));
}

TEST(StartProcess, PipesStdoutAndStderrApart) {
  auto child = start_or_fail(shell("printf out; printf err >&2"));
  ASSERT_TRUE(child.process);
  EXPECT_FALSE(child.stdin_pipe.valid());
  // The pipes can be read one after the other because the output is tiny. A child that filled the
  // stderr pipe would block while this read still waited for the end of stdout.
  EXPECT_EQ(read_all(child.stdout_pipe), "out");
  EXPECT_EQ(read_all(child.stderr_pipe), "err");
  EXPECT_TRUE(end_of(*child.process));
}

// Splits at the first "=", so a value may hold further ones: "A=b=c" becomes "A" with "b=c".
// Entries without "=" or with an empty name are left out.
std::map<std::string, std::string> our_environment() {
  std::map<std::string, std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text(*entry);
    const auto equals = text.find('=');
    if (equals != std::string::npos && equals > 0) {
      variables.emplace(text.substr(0, equals), text.substr(equals + 1));
    }
  }
  return variables;
}

struct EnvironmentCase {
  const char* name;
  EnvironmentChanges changes;
  // A value must be present exactly as given; nullopt means the variable must be absent.
  std::map<std::string, std::optional<std::string>> expected;  // the rest is ours
};

TEST(StartProcess, GivesTheChildOurEnvironmentWithTheChangesApplied) {
  const auto ours = our_environment();
  ASSERT_TRUE(ours.contains("PATH")) << "the test needs an inherited variable";
  // Besides the single changes, the last cases combine two changes to one name, where the later
  // call must win.
  const std::vector<EnvironmentCase> cases = {
      {"no changes", EnvironmentChanges(), {}},
      {"new variable", EnvironmentChanges().set("LUMENO_TEST_NEW", "fresh"),
       {{"LUMENO_TEST_NEW", "fresh"}}},
      {"inherited variable replaced", EnvironmentChanges().set("PATH", "/nowhere"),
       {{"PATH", "/nowhere"}}},
      {"inherited variable removed", EnvironmentChanges().remove("PATH"), {{"PATH", std::nullopt}}},
      {"value with = and spaces", EnvironmentChanges().set("LUMENO_TEST_EQ", "a=b c"),
       {{"LUMENO_TEST_EQ", "a=b c"}}},
      {"empty value is still set", EnvironmentChanges().set("LUMENO_TEST_EMPTY", ""),
       {{"LUMENO_TEST_EMPTY", ""}}},
      {"set then removed", EnvironmentChanges().set("LUMENO_TEST_X", "1").remove("LUMENO_TEST_X"),
       {{"LUMENO_TEST_X", std::nullopt}}},
      {"removed then set", EnvironmentChanges().remove("PATH").set("PATH", "/again"),
       {{"PATH", "/again"}}},
      {"last setting wins", EnvironmentChanges().set("LUMENO_TEST_X", "1").set("LUMENO_TEST_X", "2"),
       {{"LUMENO_TEST_X", "2"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The program is named by its full path because some cases replace or remove PATH. The -0
    // option ends each entry with a NUL, so values that contain line breaks stay in one piece.
    auto spec = program("/usr/bin/env", {"-0"});
    spec.environment = c.changes;
    auto child = start_or_fail(spec);
    ASSERT_TRUE(child.process);
    const std::string output = read_all(child.stdout_pipe);
    EXPECT_TRUE(end_of(*child.process));

    std::map<std::string, std::string> seen;
    // For "A=1\0B=2\0" the first round finds the NUL at 3, stores A and moves to 4; the second
    // finds the one at 7 and moves to 8, the size, which ends the loop. Text without a closing NUL
    // is taken to the end.
    for (std::size_t at = 0; at < output.size();) {
      const auto end = output.find('\0', at);
      const std::string entry = output.substr(at, end - at);
      const auto equals = entry.find('=');
      seen.emplace(entry.substr(0, equals), entry.substr(equals + 1));
      at = end == std::string::npos ? output.size() : end + 1;
    }
    // Starts from our own variables and applies the case's differences. Comparing whole maps then
    // also catches a variable that was lost or added unasked.
    auto expected = ours;
    for (const auto& [name, value] : c.expected) {
      if (value) {
        expected.insert_or_assign(name, *value);
      } else {
        expected.erase(name);
      }
    }
    EXPECT_EQ(seen, expected);
  }
  // The changes went to the children only.
  EXPECT_EQ(our_environment(), ours);
}

// Our own standard input is replaced by a pipe holding "ours\n", so a child that
// wrongly got it can be told apart from one reading an empty input.
class StdinModeTest : public ::testing::TestWithParam<StdinMode> {
 protected:
  // Both local pipe ends close when this function returns, leaving only the copy on standard
  // input. With no writer left, a reader gets "ours\n" and then the end of input instead of
  // blocking.
  void SetUp() override {
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    UniqueFd read_end(ends[0]);
    UniqueFd write_end(ends[1]);
    ASSERT_TRUE(test::write_all(write_end, "ours\n"));
    // Keeps the real standard input on another descriptor, marked close-on-exec so that children
    // do not receive it. If standard input was closed, the call fails and saved_stdin_ stays
    // empty.
    saved_stdin_ = UniqueFd(::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0));
    // dup2 clears close-on-exec on the new descriptor, which is what lets a child in Inherit mode
    // read from it.
    ASSERT_EQ(::dup2(read_end.get(), STDIN_FILENO), STDIN_FILENO);
  }

  void TearDown() override {
    // An empty saved_stdin_ means there was no standard input before the test, so closing it
    // restores that state.
    if (saved_stdin_) {
      ::dup2(saved_stdin_.get(), STDIN_FILENO);
    } else {
      ::close(STDIN_FILENO);
    }
  }

 private:
  UniqueFd saved_stdin_;
};

// cat copies its input to its output, so what comes back shows which input the child was given.
TEST_P(StdinModeTest, ChildReadsTheInputItsModeGives) {
  ProcessSpec spec = program("cat");
  spec.stdin_mode = GetParam();
  auto child = start_or_fail(spec);
  ASSERT_TRUE(child.process);

  // Stays empty for Null, where cat must see the end of its input at once.
  std::string expected;
  switch (GetParam()) {
    case StdinMode::Null:
      EXPECT_FALSE(child.stdin_pipe.valid());
      break;
    case StdinMode::Inherit:
      EXPECT_FALSE(child.stdin_pipe.valid());
      expected = "ours\n";
      break;
    case StdinMode::Pipe:
      ASSERT_TRUE(child.stdin_pipe.valid());
      EXPECT_TRUE(test::write_all(child.stdin_pipe, "given\n"));
      // Without this, cat would go on waiting for input and the read of its output below would not
      // return.
      child.stdin_pipe.reset();
      expected = "given\n";
      break;
  }
  EXPECT_EQ(read_all(child.stdout_pipe), expected);
  const auto status = end_of(*child.process);
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->success());
}

INSTANTIATE_TEST_SUITE_P(Modes, StdinModeTest,
                         ::testing::Values(StdinMode::Null, StdinMode::Inherit, StdinMode::Pipe),
                         [](const ::testing::TestParamInfo<StdinMode>& mode) {
                           // The returned text becomes the last part of the test's name, so a
                           // failure shows the mode by name.
                           switch (mode.param) {
                             case StdinMode::Null: return std::string("Null");
                             case StdinMode::Inherit: return std::string("Inherit");
                             case StdinMode::Pipe: return std::string("Pipe");
                           }
                           return std::string("Unknown");
                         });

// A child that inherited the writing end of another child's stdin pipe would
// keep that child from ever seeing the end of its input.
TEST(StartProcess, ALaterChildHoldsNoPipeOfAnEarlierOne) {
  ProcessSpec reader = program("cat");
  reader.stdin_mode = StdinMode::Pipe;
  auto first = start_or_fail(reader);
  // Starts while the first child's writing end is still open in this process, and lives long
  // enough to keep a leaked copy open during the check.
  auto second = start_or_fail(program("sleep", {"30"}));
  ASSERT_TRUE(first.process && second.process);

  // Closes what must be the last writing end. If the sleep held another one, cat would not end.
  first.stdin_pipe.reset();
  const auto status = end_of(*first.process);
  EXPECT_TRUE(status && status->success());

  // Ends the sleep now, so it neither lingers for its 30 seconds nor remains uncollected.
  ASSERT_TRUE(second.process->kill());
  EXPECT_TRUE(second.process->wait());
}

TEST(StartProcess, PipesStayWithTheirChildWhenManyThreadsStartAtOnce) {
  constexpr int kThreads = 8;
  // One count for each thread, so none closes its pipe before the others have tried to start their
  // child.
  std::latch all_started(kThreads);
  std::vector<std::string> echoed(kThreads);
  std::vector<char> ended(kThreads, 0);  // not vector<bool>: each thread writes its own
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      ProcessSpec spec = program("cat");
      spec.stdin_mode = StdinMode::Pipe;
      auto child = start_process(spec);
      // Counts down before the result is looked at. A thread whose start failed would otherwise
      // leave the others waiting at the latch for good.
      all_started.count_down();
      if (!child) return;
      // Every child exists before any input is closed, so each later one had
      // its chance to inherit the others' pipe ends.
      all_started.wait();
      (void)test::write_all(child->stdin_pipe, "child " + std::to_string(i));
      child->stdin_pipe.reset();
      // The bounded wait comes first: with leaked pipe ends the children keep
      // each other alive, and a read to the end would never return.
      auto status = child->process->wait_for(test::kPatience);
      // Becomes 1 only if the wait worked and the child ended in time; an error and a timeout both
      // give 0.
      ended[i] = status && *status ? 1 : 0;
      if (!ended[i]) {
        (void)child->process->kill();
        (void)child->process->wait();
      }
      // The child is gone by now, but its short output is still held in the pipe and can be read
      // afterwards.
      echoed[i] = read_all(child->stdout_pipe);
    });
  }
  for (auto& thread : threads) thread.join();
  for (int i = 0; i < kThreads; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(echoed[i], "child " + std::to_string(i));
    EXPECT_TRUE(ended[i]);
  }
}

TEST(StartProcess, ChildLeadsAProcessGroupOfItsOwn) {
  ProcessSpec spec = program("cat");
  spec.stdin_mode = StdinMode::Pipe;
  auto child = start_or_fail(spec);
  ASSERT_TRUE(child.process);
  // The open stdin pipe keeps cat alive here. Once a process has been collected, its group can no
  // longer be looked up by its id.
  EXPECT_EQ(::getpgid(child.process->id()), child.process->id());
  EXPECT_NE(::getpgrp(), child.process->id());
  child.stdin_pipe.reset();
  EXPECT_TRUE(end_of(*child.process));
}

// The program ignores SIGPIPE and may block signals on the thread that starts
// a tool; none of that may reach the tool.
class SignalStateTest : public ::testing::Test {
 protected:
  // Ignored signals and the blocked mask survive exec, unlike handlers, so a child would receive
  // them unless starting it resets both.
  void SetUp() override {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGPIPE, &ignore, &saved_pipe_), 0);
    ASSERT_EQ(::sigaction(SIGINT, &ignore, &saved_int_), 0);
    sigset_t blocked;
    // SIGUSR1 stands for any blocked signal. The mask belongs to the calling thread, which is also
    // the one that starts the child.
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &blocked, &saved_mask_), 0);
  }

  void TearDown() override {
    ::sigaction(SIGPIPE, &saved_pipe_, nullptr);
    ::sigaction(SIGINT, &saved_int_, nullptr);
    ::pthread_sigmask(SIG_SETMASK, &saved_mask_, nullptr);
  }

 private:
  struct sigaction saved_pipe_ {};
  struct sigaction saved_int_ {};
  sigset_t saved_mask_{};
};

// The signals from 32 up to SIGRTMIN belong to the C library itself: glibc's
// posix_spawn sets them to SIG_IGN in the child and no attribute reaches them.
// No program can use them, so only the others are checked.
std::uint64_t usable_signals() {
  // Bit n-1 stands for signal n, as in the masks /proc reports. Where SIGRTMIN is 34, signals 32
  // and 33 are cleared, which leaves 0xFFFFFFFE7FFFFFFF.
  std::uint64_t mask = ~std::uint64_t{0};
  for (int signal = 32; signal < SIGRTMIN; ++signal) mask &= ~(std::uint64_t{1} << (signal - 1));
  return mask;
}

TEST_F(SignalStateTest, ChildStartsWithNoIgnoredOrBlockedSignals) {
  // grep reads the status of its own process, as /proc/self names whoever opens it. No shell runs
  // in between that could change the signal state first.
  auto child = start_or_fail(program("grep", {"-E", "^Sig(Blk|Ign):", "/proc/self/status"}));
  ASSERT_TRUE(child.process);
  const std::string report = read_all(child.stdout_pipe);
  EXPECT_TRUE(end_of(*child.process));

  std::map<std::string, std::uint64_t> sets;
  std::istringstream lines(report);
  // Reads pairs of a label and a hexadecimal mask. The label keeps its colon, hence the keys
  // "SigBlk:" and "SigIgn:".
  for (std::string name, hex; lines >> name >> hex;) sets[name] = std::stoull(hex, nullptr, 16);
  // Indexing a map creates missing entries as zero, so without this check a line that was not
  // found would pass as an empty mask.
  ASSERT_EQ(sets.size(), 2u) << report;
  EXPECT_EQ(sets["SigBlk:"] & usable_signals(), 0u) << report;
  EXPECT_EQ(sets["SigIgn:"] & usable_signals(), 0u) << report;
}

// An engine whose reader went away must end, not spin on write errors.
TEST_F(SignalStateTest, ChildDiesOfSigpipeWhenItsReaderIsGone) {
  // The script waits for a line, so the reading end can be closed before any output is written.
  // exec makes yes the child itself; under a waiting shell the signal would be reported as an
  // ordinary exit code.
  auto spec = shell("read go; exec yes");
  spec.stdin_mode = StdinMode::Pipe;
  auto child = start_or_fail(spec);
  ASSERT_TRUE(child.process);

  // Must come before "go": this is the only reader of the child's output, and its absence is what
  // makes writing raise SIGPIPE.
  child.stdout_pipe.reset();
  EXPECT_TRUE(test::write_all(child.stdin_pipe, "go\n"));
  child.stdin_pipe.reset();

  const auto status = end_of(*child.process);
  ASSERT_TRUE(status);
  EXPECT_EQ(status->signal, SIGPIPE);
  EXPECT_EQ(status->code, std::nullopt);
}

// ---------------------------------------------------------------------------
// Waiting

struct EndCase {
  // Each case expects exactly one of code and signal, since a process either exits or is killed.
  const char* script;
  std::optional<int> code;
  std::optional<int> signal;
};

TEST(ChildProcessWait, ReportsHowTheProcessEnded) {
  const std::vector<EndCase> cases = {
      {"exit 0", 0, std::nullopt},
      {"exit 3", 3, std::nullopt},
      {"exit 255", 255, std::nullopt},
      {"kill -TERM $$", std::nullopt, SIGTERM},
      {"kill -KILL $$", std::nullopt, SIGKILL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    auto child = start_or_fail(shell(c.script));
    ASSERT_TRUE(child.process);
    auto status = child.process->wait();
    ASSERT_TRUE(status) << status.error();
    EXPECT_EQ(status->code, c.code);
    EXPECT_EQ(status->signal, c.signal);
    // Success means exit code 0. For a killed process c.code is empty, which does not equal 0, so
    // success is expected to be false.
    EXPECT_EQ(status->success(), c.code == 0);
    // Asking again gives the same answer, from either kind of wait.
    auto again = child.process->wait();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->code, c.code);
    EXPECT_EQ(again->signal, c.signal);
    // Even without any time to wait, an end that is already known must be reported and not taken
    // for a timeout.
    auto bounded = child.process->wait_for(0ms);
    ASSERT_TRUE(bounded && *bounded);
    EXPECT_EQ((*bounded)->code, c.code);
    EXPECT_EQ((*bounded)->signal, c.signal);
  }
}

TEST(ChildProcessWait, WaitForGivesUpOnARunningProcess) {
  ProcessSpec spec = program("cat");
  spec.stdin_mode = StdinMode::Pipe;
  auto child = start_or_fail(spec);
  ASSERT_TRUE(child.process);

  const auto before = std::chrono::steady_clock::now();
  // The outer value tells whether waiting worked, the inner one whether the process ended, so a
  // timeout is a success that holds nothing.
  auto still_running = child.process->wait_for(50ms);
  const auto waited = std::chrono::steady_clock::now() - before;
  ASSERT_TRUE(still_running) << still_running.error();
  EXPECT_FALSE(*still_running);
  // Checks that the call really waited instead of returning at once, with 5 ms of slack below the
  // limit.
  EXPECT_GE(waited, 45ms);

  child.stdin_pipe.reset();
  const auto status = end_of(*child.process);
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->success());
}

// A stop command kills while the task that started the process is blocked
// waiting for it; the kill must not queue behind that wait.
TEST(ChildProcessWait, EveryWaiterSeesTheEndOfAKilledProcess) {
  ProcessSpec spec = program("cat");
  spec.stdin_mode = StdinMode::Pipe;
  auto child = start_or_fail(spec);
  ASSERT_TRUE(child.process);
  auto& process = *child.process;

  constexpr int kWaiters = 6;
  // Each waiter writes only its own slot and the slots are read after the join, so they need no
  // lock.
  std::vector<std::optional<ExitStatus>> seen(kWaiters);
  std::vector<std::thread> waiters;
  for (int i = 0; i < kWaiters; ++i) {
    waiters.emplace_back([&, i] {
      // Even threads use the unbounded wait and odd ones the bounded wait, three of each, so both
      // kinds are blocked when the kill comes.
      if (i % 2 == 0) {
        if (auto status = process.wait()) seen[i] = *status;
      } else if (auto status = process.wait_for(test::kPatience); status && *status) {
        seen[i] = **status;
      }
    });
  }
  bool running_before_kill = false;
  // Runs on another thread so that a kill stuck behind the waiters shows as a timeout here instead
  // of hanging the test.
  auto kill = std::async(std::launch::async, [&] {
    // Gives the waiters time to block while it checks that nothing ended yet.
    auto early = process.wait_for(50ms);
    // True only if the wait itself worked and reported no end, which shows that the kill, not an
    // early exit, ended the process.
    running_before_kill = early && !*early;
    return process.kill();
  });
  if (kill.wait_for(test::kPatience) != std::future_status::ready) {
    ADD_FAILURE() << "the kill queued behind the waiters";
    child.stdin_pipe.reset();  // lets cat end, so the waiters and the kill return
  }
  EXPECT_TRUE(kill.get());
  EXPECT_TRUE(running_before_kill);
  for (auto& waiter : waiters) waiter.join();
  for (int i = 0; i < kWaiters; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(seen[i]);
    EXPECT_EQ(seen[i]->signal, SIGKILL);
  }
}

// ---------------------------------------------------------------------------
// Killing

TEST(ChildProcessKill, EndsTheProcessAndTheToolsItStarted) {
  // The shell prints the id of its background sleep and then waits, so both processes are alive
  // when the kill comes.
  auto child = start_or_fail(shell("sleep 30 & echo $!; wait"));
  ASSERT_TRUE(child.process);
  const auto line = test::read_line(child.stdout_pipe);
  ASSERT_TRUE(line);
  // Taken while the sleep is still running, so that the check below follows this process even if
  // its number is used again later.
  const UniqueFd grandchild = watch(std::stoi(*line));
  ASSERT_TRUE(grandchild.valid());

  ASSERT_TRUE(child.process->kill());
  EXPECT_TRUE(child.process->kill()) << "a second kill is no error";
  const auto status = end_of(*child.process);
  ASSERT_TRUE(status);
  EXPECT_EQ(status->signal, SIGKILL);
  // The sleep is not our child and cannot be waited for, so its end is observed through the
  // descriptor.
  EXPECT_TRUE(ends_within(grandchild, test::kPatience)) << "the background sleep survived";
}

TEST(ChildProcessKill, IsNoErrorOnceTheProcessHasEnded) {
  struct Case {
    const char* name;
    bool collected_first;
  };
  // Covers both sides of collection: after wait the id is no longer ours to signal, while an
  // uncollected process still exists as a zombie. kill must succeed in either state.
  for (const Case c : {Case{"collected by wait", true}, Case{"ended, not yet collected", false}}) {
    SCOPED_TRACE(c.name);
    auto child = start_or_fail(shell("exit 4"));
    ASSERT_TRUE(child.process);
    // Opened before the process can be collected, while its id is sure to belong to it.
    const UniqueFd pidfd = watch(child.process->id());
    if (c.collected_first) {
      ASSERT_TRUE(child.process->wait());
    } else {
      wait_until_ended_uncollected(pidfd);
    }
    auto killed = child.process->kill();
    EXPECT_TRUE(killed) << killed.error();
    // The kill came too late to change how the process ended.
    const auto status = child.process->wait();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->code, 4);
    EXPECT_EQ(status->signal, std::nullopt);
  }
}

// ---------------------------------------------------------------------------
// Dropping the handle

TEST(ChildProcessDrop, DroppingTheHandleLeavesTheProcessRunningThenCollectsIt) {
  // The script blocks until it gets a line, so it is certain to be running when the handle is
  // dropped.
  auto spec = shell("read go; echo still-here");
  spec.stdin_mode = StdinMode::Pipe;
  auto child = start_or_fail(spec);
  ASSERT_TRUE(child.process);
  const UniqueFd pidfd = watch(child.process->id());
  // Drops only the process handle. The pipe ends are separate members of child and stay usable
  // below.
  child.process.reset();

  EXPECT_TRUE(test::write_all(child.stdin_pipe, "go\n"));
  child.stdin_pipe.reset();
  // The text is printed only after "go" arrives, so it proves that the process outlived its
  // handle.
  EXPECT_EQ(read_all(child.stdout_pipe), "still-here\n");
  ASSERT_TRUE(ends_within(pidfd, test::kPatience));

  // The collecting happens on a thread of its own; nothing signals when it is
  // done, so look until the zombie is gone.
  const auto deadline = std::chrono::steady_clock::now() + test::kPatience;
  // Bounded by the deadline, so a process that is left uncollected fails the check below instead
  // of looping on.
  while (!collected(pidfd) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_TRUE(collected(pidfd)) << "the dropped process stayed a zombie";
}

TEST(ChildProcessDrop, DroppingTheHandleOfAnEndedProcessCollectsItAtOnce) {
  auto child = start_or_fail(shell("exit 0"));
  ASSERT_TRUE(child.process);
  const UniqueFd pidfd = watch(child.process->id());
  wait_until_ended_uncollected(pidfd);
  // Shows that the process is still a zombie, so the collecting seen below is the work of the
  // reset.
  ASSERT_FALSE(collected(pidfd));
  child.process.reset();
  // No polling here, unlike above: for a process that has already ended, the collecting must be
  // finished when the reset returns.
  EXPECT_TRUE(collected(pidfd));
}

}  // namespace
}  // namespace lumeno::platform
