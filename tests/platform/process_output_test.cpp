/*
 * Runs real shell scripts through run_to_end and checks the captured bytes, the exit status and
 * the timed_out flag. The call gives back an expected-like result: the error side is for a program
 * that could not start, while a non-zero exit, a death by signal or a passed time limit still
 * count as output. That is why each test first asserts the result itself and only then looks
 * inside it.
 */
#include "platform/process_output.h"

#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "test_helpers.h"

namespace lumeno::platform {
namespace {

using namespace std::chrono_literals;
using test::shell;

struct OutputCase {
  const char* script;
  std::string stdout_bytes;
  std::string stderr_bytes;
  // Each case sets one of code and signal and leaves the other nullopt: "exit 7" gives code 7 and
  // no signal, "kill -TERM $$" gives SIGTERM and no code.
  std::optional<int> code;
  std::optional<int> signal;
};

TEST(RunToEnd, CollectsBothStreamsAndTheExitStatus) {
  // The explicit length 3 keeps the NUL in "a\0b"; built from the bare literal, the expected
  // string would end after "a".
  const std::vector<OutputCase> cases = {
      {"true", "", "", 0, std::nullopt},
      {"printf 'out\\n'; printf 'err\\n' >&2", "out\n", "err\n", 0, std::nullopt},
      {"printf 'a\\0b'; printf '\\377' >&2; exit 7", std::string("a\0b", 3), "\xFF", 7,
       std::nullopt},
      {"printf partial; kill -TERM $$", "partial", "", std::nullopt, SIGTERM},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    auto output = run_to_end(shell(c.script), test::kPatience);
    ASSERT_TRUE(output) << output.error();
    EXPECT_EQ(output->stdout_bytes, c.stdout_bytes);
    EXPECT_EQ(output->stderr_bytes, c.stderr_bytes);
    EXPECT_EQ(output->status.code, c.code);
    EXPECT_EQ(output->status.signal, c.signal);
    EXPECT_FALSE(output->timed_out);
  }
}

// Both streams hold far more than a pipe's buffer, the larger part on the
// stream written first: a reader that finished one before starting the other
// would leave the child blocked forever (here: until the limit).
TEST(RunToEnd, DrainsBothPipesTogether) {
  constexpr std::size_t kMiB = 1024 * 1024;
  // 1048576 is kMiB, so stderr gets 1 MiB of e, stdout 1 MiB of o, then stderr another 1 MiB of E.
  // The two letters on stderr also show that its halves arrive in order.
  const char* script =
      "head -c 1048576 /dev/zero | tr '\\0' e >&2; "
      "head -c 1048576 /dev/zero | tr '\\0' o; "
      "head -c 1048576 /dev/zero | tr '\\0' E >&2";
  auto output = run_to_end(shell(script), test::kPatience);
  ASSERT_TRUE(output) << output.error();
  EXPECT_FALSE(output->timed_out);
  EXPECT_TRUE(output->status.success());
  EXPECT_EQ(output->stdout_bytes, std::string(kMiB, 'o'));
  EXPECT_EQ(output->stderr_bytes, std::string(kMiB, 'e') + std::string(kMiB, 'E'));
}

struct LimitCase {
  const char* name;
  const char* script;
  std::string stdout_bytes;  // what was written before the limit is kept
  std::string stderr_bytes;
};

TEST(RunToEnd, KillsAProcessThatOutlivesItsTimeLimit) {
  // In the last case the background sleep inherits both output pipes, so waiting for end of file
  // after killing the shell alone would last as long as the sleep.
  const std::vector<LimitCase> cases = {
      {"silent sleeper", "sleep 20", "", ""},
      {"output, then a sleep", "echo started; echo warming >&2; sleep 20", "started\n",
       "warming\n"},
      {"streams closed, then a sleep", "echo last; exec >/dev/null 2>&1; sleep 20", "last\n", ""},
      {"a tool holding the streams", "sleep 20 & wait", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = std::chrono::steady_clock::now();
    auto output = run_to_end(shell(c.script), 200ms);
    const auto took = std::chrono::steady_clock::now() - before;
    ASSERT_TRUE(output) << output.error();
    EXPECT_TRUE(output->timed_out);
    EXPECT_EQ(output->status.signal, SIGKILL);
    EXPECT_EQ(output->stdout_bytes, c.stdout_bytes);
    EXPECT_EQ(output->stderr_bytes, c.stderr_bytes);
    // The lower bound sits 10 ms under the 200 ms limit, leaving slack for timing while still
    // catching a kill that comes too early.
    EXPECT_GE(took, 190ms);
    EXPECT_LT(took, test::kPatience);
  }
}

TEST(RunToEnd, AToolThatReadsItsInputSeesTheEndAtOnce) {
  // With Pipe, cat ends only once every write end of its input is closed, so a write end kept open
  // would hold back "done" until the limit.
  for (const auto mode : {StdinMode::Null, StdinMode::Pipe}) {
    auto spec = shell("cat; echo done");
    spec.stdin_mode = mode;
    auto output = run_to_end(spec, test::kPatience);
    ASSERT_TRUE(output) << output.error();
    EXPECT_FALSE(output->timed_out);
    EXPECT_EQ(output->stdout_bytes, "done\n");
  }
}

TEST(RunToEnd, ReportsAProgramThatCannotStart) {
  ProcessSpec spec;
  spec.program = "/nonexistent/lumeno-tool";
  auto output = run_to_end(spec, 1s);
  ASSERT_FALSE(output);
  EXPECT_EQ(output.error(), "No such file or directory (os error 2)");
}

}  // namespace
}  // namespace lumeno::platform
