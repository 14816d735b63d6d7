#include "platform/line_reader.h"

#include <fcntl.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "test_helpers.h"

namespace lumeno::platform {
namespace {

using test::TempDir;

const std::string R = "\xEF\xBF\xBD";  // U+FFFD
constexpr std::size_t kChunk = 8 * 1024;

struct LineCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

// Reading from a regular file makes every read() return a full 8 KiB, so the
// cases below put their bytes exactly on the reader's chunk boundaries.
class LineReaderFile : public ::testing::Test {
 protected:
  std::vector<std::string> lines_of(const std::string& bytes) {
    const auto file = folder_.write("input-" + std::to_string(files_++), bytes);
    UniqueFd stream(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    EXPECT_TRUE(stream.valid());
    std::vector<std::string> lines;
    read_lines(stream, [&](std::string line) { lines.push_back(std::move(line)); });
    return lines;
  }

  void check(const std::vector<LineCase>& cases) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(lines_of(c.bytes), c.lines);
    }
  }

 private:
  TempDir folder_;
  int files_ = 0;
};

TEST_F(LineReaderFile, SplitsAtLineFeedsAndDropsOnlyTheCarriageReturnBeforeOne) {
  check({
      {"empty stream", "", {}},
      {"terminated lines", "one\ntwo\n", {"one", "two"}},
      {"text after the last line feed", "one\ntwo", {"one", "two"}},
      {"empty lines", "\n\n", {"", ""}},
      {"CRLF endings", "one\r\ntwo\r\n", {"one", "two"}},
      {"CRLF alone", "\r\n", {""}},
      {"CR inside a line", "a\rb\n", {"a\rb"}},
      {"only one CR goes", "a\r\r\n", {"a\r"}},
      {"CR starting a line", "a\n\rb", {"a", "\rb"}},
      {"CR at the end of the stream", "last\r", {"last\r"}},
      {"CR ending the stream after a line", "a\n\r", {"a", "\r"}},
  });
}

TEST_F(LineReaderFile, ReplacesInvalidBytesAndReadsOn) {
  check({
      {"bad byte in a line", "ok\xFF\nnext\n", {"ok" + R, "next"}},
      {"line feed cuts a sequence short", "\xC3\n\xA9\n", {R, R}},
      {"bad last line", "fine\n\xE2\x82", {"fine", R}},
  });
}

TEST_F(LineReaderFile, GathersLinesAcrossReads) {
  const std::string a(kChunk - 1, 'a');
  check({
      {"CRLF split between reads", a + "\r\nb", {a, "b"}},
      {"CR at a read's end without a line feed after it", a + "\rb\n", {a + "\rb"}},
      {"line feed first in the second read", std::string(kChunk, 'a') + "\nb",
       {std::string(kChunk, 'a'), "b"}},
      {"character split between reads", a + "\xC3\xA9\n", {a + "\xC3\xA9"}},
      {"line of exactly one read, unterminated", std::string(kChunk, 'z'),
       {std::string(kChunk, 'z')}},
      {"lines spanning several reads", std::string(20'000, 'x') + "\nshort\n" +
                                           std::string(3 * kChunk + 5, 'y'),
       {std::string(20'000, 'x'), "short", std::string(3 * kChunk + 5, 'y')}},
  });
}

// Lines collected on the reading thread, waited for on the test's thread.
class LineBox {
 public:
  void add(std::string line) {
    {
      std::lock_guard lock(mutex_);
      lines_.push_back(std::move(line));
    }
    changed_.notify_all();
  }

  bool wait_for_count(std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, test::kPatience, [&] { return lines_.size() >= count; });
  }

  std::vector<std::string> lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> lines_;
};

// A build log is shown while the engine runs, so a line must arrive while its
// writer still holds the pipe open: here the child waits for our answer before
// it writes anything more.
TEST(LineReaderChild, HandsOverEachLineBeforeTheStreamEnds) {
  auto spec = test::shell("echo first; read reply; echo \"$reply\"");
  spec.stdin_mode = StdinMode::Pipe;
  auto child = test::start_or_fail(spec);
  ASSERT_TRUE(child.process);

  LineBox box;
  std::thread reader([&] { read_lines(child.stdout_pipe, [&](std::string line) { box.add(line); }); });

  EXPECT_TRUE(box.wait_for_count(1)) << "the first line was held back";
  EXPECT_TRUE(test::write_all(child.stdin_pipe, "second\n"));
  child.stdin_pipe.reset();
  reader.join();

  EXPECT_EQ(box.lines(), (std::vector<std::string>{"first", "second"}));
  const auto status = test::end_of(*child.process);
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->success());
}

// A reader that gave up at bad bytes would leave the child blocked on a full
// pipe and then killed by SIGPIPE; it must read the child's output to its end.
TEST(LineReaderChild, ReadsAChildsWholeOutputPastInvalidBytes) {
  auto child = test::start_or_fail(test::shell("printf 'a\\r\\n\\377\\376\\n'; seq 1 20000"));
  ASSERT_TRUE(child.process);

  std::vector<std::string> lines;
  read_lines(child.stdout_pipe, [&](std::string line) { lines.push_back(std::move(line)); });
  child.stdout_pipe.reset();

  ASSERT_EQ(lines.size(), 20'002u);
  EXPECT_EQ(lines[0], "a");
  EXPECT_EQ(lines[1], R + R);
  EXPECT_EQ(lines[2], "1");
  EXPECT_EQ(lines.back(), "20000");
  const auto status = test::end_of(*child.process);
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->success()) << "signal " << status->signal.value_or(0);
}

}  // namespace
}  // namespace lumeno::platform
