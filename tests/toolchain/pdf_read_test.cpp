// read_pdf_file as the viewer calls it: every byte as a JSON array of
// numbers, or the two failure texts.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "commands/pdf/pdf_commands.h"
#include "commands/pdf/read_pdf_file.h"
#include "texlive_test_support.h"

namespace lumeno {
namespace {

using toolchain_test::CommandCaller;
using toolchain_test::Scratch;

// Stream-buffer iterators take the raw bytes, so whitespace and NUL bytes survive. A file that
// cannot be opened gives an empty vector rather than an error, so a caller has to check the size
// itself.
std::vector<std::uint8_t> bytes_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class PdfRead : public ::testing::Test {
 protected:
  Scratch scratch_;
  CommandCaller caller_{pdf_command_rows(), platform::Environment{}};
};

TEST_F(PdfRead, AnswersARealPdfByteForByteToCallsAtOnce) {
  scratch_.write("main.tex", "\\documentclass{article}\n\\begin{document}\nHi.\n\\end{document}\n");
  const std::string pdf = toolchain_test::compile_with_synctex(scratch_.path());
  const auto expected = bytes_of(pdf);
  // A missing PDF would also read as zero bytes, and a comparison with nothing would prove little.
  ASSERT_GT(expected.size(), 1000u);

  // Both calls are started before either answer is collected, so the two reads of one file may
  // overlap.
  const std::string first = caller_.start("read_pdf_file", {{"path", pdf}});
  const std::string second = caller_.start("read_pdf_file", {{"path", pdf}});
  for (const auto& call : {first, second}) {
    const auto answer = caller_.answer_of(call);
    ASSERT_TRUE(answer.resolved) << answer.text;
    // 37, 80, 68 and 70 are the ASCII codes of "%PDF".
    EXPECT_TRUE(answer.text.starts_with("[37,80,68,70,")) << answer.text.substr(0, 20);
    EXPECT_EQ(Json::parse(answer.text).get<std::vector<std::uint8_t>>(), expected);
  }
}

TEST_F(PdfRead, AnswersFilesWhateverTheyHold) {
  std::string every_byte;
  // The counter is an int because an unsigned byte could never drop below zero and end the loop.
  for (int value = 255; value >= 0; --value) every_byte.push_back(static_cast<char>(value));
  const std::string target = scratch_.write("target.pdf", "%PDF-1.5\n");

  struct Case {
    std::string name;
    std::string path;
    std::string expected;
  };
  // The link's path is written out here, but the link itself is made just below, before the first
  // call. Its expected bytes are those of target.pdf: '%' is 37 and the closing newline is 10.
  const std::vector<Case> cases = {
      {"every byte value", scratch_.write("bytes.bin", every_byte),
       Json(std::vector<std::uint8_t>(every_byte.begin(), every_byte.end())).dump()},
      {"an empty file", scratch_.write("empty.pdf", ""), "[]"},
      {"one byte", scratch_.write("one.pdf", "\x07"), "[7]"},
      {"through a link", scratch_.path() + "/link.pdf", "[37,80,68,70,45,49,46,53,10]"},
  };
  std::filesystem::create_symlink(target, scratch_ / "link.pdf");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto answer = caller_.call("read_pdf_file", {{"path", c.path}});
    EXPECT_TRUE(answer.resolved);
    EXPECT_EQ(answer.text, c.expected);
  }
}

TEST_F(PdfRead, RejectsWithTheNotFoundAndReadFailureTexts) {
  // The link exists but its target is never made, so the answer has to come from following the
  // link.
  std::filesystem::create_symlink(scratch_ / "nowhere.pdf", scratch_ / "dangling.pdf");
  struct Case {
    std::string name;
    std::string path;
    std::string expected;
  };
  // The NUL case gives its length, 5, because a plain literal would end at the NUL and leave
  // a.pdf, a file that exists.
  const std::vector<Case> cases = {
      {"a missing file: the path as given", "relative/../missing.pdf",
       "PDF not found: relative/../missing.pdf"},
      {"a dangling link", scratch_ / "dangling.pdf", "PDF not found: " + scratch_ / "dangling.pdf"},
      // Refused where every path argument is read, before the body runs.
      {"a NUL byte names nothing", scratch_.write("a.pdf", "x") + std::string("\0.pdf", 5),
       "Invalid argument `path` for command read_pdf_file: a path may not contain a NUL byte"},
      {"a folder", scratch_.path(), "Failed to read PDF: Is a directory (os error 21)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto answer = caller_.call("read_pdf_file", {{"path", c.path}});
    EXPECT_FALSE(answer.resolved);
    EXPECT_EQ(answer.text, c.expected);
  }
}

TEST_F(PdfRead, ReportsAFileItMayNotOpen) {
  const std::string locked = scratch_.write("locked.pdf", "%PDF");
  // Mode 0 takes away every permission bit while the file stays in place, so the failure cannot be
  // a "not found".
  ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
  // Calls the function directly and folds both outcomes into one text, so an unexpected success
  // shows up in the comparison as "read 4 bytes".
  const auto message = [&] {
    auto bytes = read_pdf_file(locked);
    return bytes ? std::string("read ") + std::to_string(bytes->size()) + " bytes" : bytes.error();
  };
  if (::geteuid() != 0) {
    EXPECT_EQ(message(), "Failed to read PDF: Permission denied (os error 13)");
    return;
  }
  // Root reads every file: the check runs in a child that gave root up.
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child leaves through _exit on each path, so it never returns into the test framework or
  // destroys the fixture it shares with the parent. Status 2 means root could not be given up, 3
  // that the message was not fully written.
  if (child == 0) {
    ::close(pipe_ends[0]);
    // The group goes first: once the user id is no longer root, the process may not change its
    // group.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    const std::string text = message();
    const bool written =
        ::write(pipe_ends[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::_exit(written ? 0 : 3);
  }
  ::close(pipe_ends[1]);
  std::string text;
  char buffer[256];
  // The parent has closed its own write end, so read gives 0 once the child has exited. Reading
  // before waitpid also keeps the child from blocking on a full pipe.
  for (ssize_t count; (count = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(pipe_ends[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(text, "Failed to read PDF: Permission denied (os error 13)");
}

}  // namespace
}  // namespace lumeno
