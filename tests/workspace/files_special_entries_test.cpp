// What the file commands do with entries that are not plain files of their
// own: pipes and devices, files with several hard links, files in folders that
// take no new file, and temporaries left by a save that never finished.

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "commands/files/create_file.h"
#include "commands/files/read_file.h"
#include "commands/files/write_file.h"
#include "files_test_support.h"
#include "platform/file_io.h"
#include "platform/regular_file.h"
#include "platform/unique_fd.h"

namespace lumeno {
namespace {

using files_test::contents_of;
using files_test::message_of;
using files_test::run_in_child;
using files_test::ScratchFolder;

struct stat status_of(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status;
}

// Each call runs in a child, so one that waits on the pipe for a writer that
// never comes fails the test after ten seconds instead of hanging it.
TEST(FilesSpecialEntries, PipesAndDevicesAreRefusedWithoutWaiting) {
  const ScratchFolder folder;
  const std::string pipe = folder / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0666), 0);
  const std::string device = "/dev/zero";
  struct Case {
    const char* name;
    std::function<std::string()> call;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"read a pipe", [&] { return message_of(read_file(pipe)); },
       "Failed to read " + pipe + ": not a regular file"},
      {"read a device", [&] { return message_of(read_file(device)); },
       "Failed to read " + device + ": not a regular file"},
      {"create over a pipe", [&] { return message_of(create_file(pipe)); },
       "Failed to create file " + pipe + ": not a regular file"},
      {"write over a pipe", [&] { return message_of(write_file(pipe, "text")); },
       "Failed to write " + pipe + ": not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto message = run_in_child(c.call, /*as_nobody=*/false);
    ASSERT_TRUE(message);
    EXPECT_EQ(*message, c.expected);
  }
  // The pipe is still the pipe it was.
  EXPECT_TRUE(S_ISFIFO(status_of(pipe).st_mode));
  EXPECT_EQ(folder.names_in(), std::set<std::string>{"pipe"});
}

TEST(FilesSpecialEntries, ReadingStopsAtTheBound) {
  const ScratchFolder folder;
  const auto file = folder.write("big.tex", "0123456789");
  auto opened = platform::open_regular_file(file, O_RDONLY);
  ASSERT_TRUE(opened);
  EXPECT_EQ(platform::read_at_most(opened->get(), 4), std::unexpected(EFBIG));
  opened = platform::open_regular_file(file, O_RDONLY);
  ASSERT_TRUE(opened);
  EXPECT_EQ(platform::read_at_most(opened->get(), 10), std::string("0123456789"));
}

// A second hard link is a second name of the same file: a save through one
// name must show under the other, and a full disk must leave both untouched.
TEST(FilesSpecialEntries, AFileWithSeveralLinksIsWrittenWhereItIs) {
  const ScratchFolder folder;
  const auto file = folder.write("main.tex", "old text");
  const std::string other = folder / "copy-of-main.tex";
  ASSERT_EQ(::link(file.c_str(), other.c_str()), 0);
  const ino_t inode = status_of(file).st_ino;

  ASSERT_EQ(message_of(write_file(file, "new")), "ok");
  EXPECT_EQ(contents_of(other), "new");
  EXPECT_EQ(status_of(file).st_ino, inode);
  EXPECT_EQ(status_of(file).st_nlink, 2u);

  const auto message = files_test::run_on_a_full_disk(
      [&] { return message_of(write_file(file, std::string(10'000, 'x'))); });
  ASSERT_TRUE(message);
  EXPECT_EQ(*message, "Failed to write " + file + ": File too large (os error 27)");
  EXPECT_EQ(contents_of(file), "new");
  EXPECT_EQ(folder.names_in(), (std::set<std::string>{"main.tex", "copy-of-main.tex"}));
}

// A user may write a file in a folder where they may not create one.
TEST(FilesSpecialEntries, AWritableFileInAFolderThatTakesNoNewFileIsWritten) {
  const ScratchFolder folder;
  ASSERT_EQ(::chmod(folder.path().c_str(), 0777), 0);
  const std::string locked = folder.make_folder("locked");
  const auto file = folder.write("locked/main.tex", "old text, longer than the new");
  ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
  ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
  bool skipped = false;
  const auto message = run_in_child([&] { return message_of(write_file(file, "new")); },
                                    /*as_nobody=*/true, &skipped);
  ::chmod(locked.c_str(), 0755);
  if (skipped) GTEST_SKIP() << "cannot drop root here";
  ASSERT_TRUE(message);
  EXPECT_EQ(*message, "ok");
  EXPECT_EQ(contents_of(file), "new");
  EXPECT_EQ(folder.names_in("locked"), std::set<std::string>{"main.tex"});
}

// A save killed before its rename leaves its temporary behind; the next save
// of that file removes it. A temporary still held by a running save, another
// file's temporary and the user's own files stay.
TEST(FilesSpecialEntries, TheNextSaveRemovesStaleTemporariesOfItsFile) {
  const ScratchFolder folder;
  const auto file = folder.write("main.tex", "old");
  folder.write(".main.tex.0123abcd.tmp", "left by a killed save");
  const auto held = folder.write(".main.tex.89abcdef.tmp", "a save in progress");
  folder.write(".other.tex.0123abcd.tmp", "another file's");
  folder.write("main.tex.0123abcd.tmp", "the user's");
  folder.write(".main.tex.0123abcd.bak", "the user's");
  const platform::UniqueFd in_progress(::open(held.c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_EQ(::flock(in_progress.get(), LOCK_EX), 0);

  ASSERT_EQ(message_of(write_file(file, "new")), "ok");
  EXPECT_EQ(contents_of(file), "new");
  EXPECT_EQ(folder.names_in(),
            (std::set<std::string>{"main.tex", ".main.tex.89abcdef.tmp", ".other.tex.0123abcd.tmp",
                                   "main.tex.0123abcd.tmp", ".main.tex.0123abcd.bak"}));
}

}  // namespace
}  // namespace lumeno
