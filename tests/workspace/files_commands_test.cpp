/*
 * Runs the commands that read, write, create, rename and delete entries on real files, then checks
 * both the answer and what is left on disk. message_of turns a result into text, "ok" for success
 * or the error message, so that one comparison covers both outcomes. Checks that depend on lost
 * privileges or lowered limits run in a child process, which keeps the test process itself
 * unchanged. Tables of cases hold functions instead of ready paths, because each case gets a
 * scratch folder of its own.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "commands/files/create_directory.h"
#include "commands/files/create_file.h"
#include "commands/files/delete_entry.h"
#include "commands/files/read_file.h"
#include "commands/files/rename_entry.h"
#include "commands/files/write_file.h"
#include "files_test_support.h"

namespace lumeno {
namespace {

using files_test::contents_of;
using files_test::exists_no_follow;
using files_test::is_link;
using files_test::message_of;
using files_test::run_in_child;
using files_test::ScratchFolder;

// The length is given because a string built from the literal alone would stop at the NUL and be
// empty.
const std::string kNul("\0", 1);

TEST(FilesRead, ReturnsTheBytesUnchanged) {
  const ScratchFolder folder;
  // Each text would be changed by a reader that converts line ends, drops a byte-order mark or
  // adds a last line feed. The empty text has to come back as a success, not as an error.
  const std::vector<std::string> texts = {
      "",
      "plain\n",
      "windows\r\nline ends\r\n",
      "\xEF\xBB\xBF"
      "starts with a byte-order mark",
      "\xC3\x89t\xC3\xA9 \xF0\x9F\x93\x84 no final line feed",
  };
  for (const auto& text : texts) {
    SCOPED_TRACE(text);
    const auto file = folder.write("doc.tex", text);
    EXPECT_EQ(read_file(file), text);
  }
}

// `run` sets up the case, calls the command and returns its message. `expected` also takes the
// folder, since the message holds a path that is known only once the scratch folder exists.
struct FailureCase {
  const char* name;
  std::function<std::string(const ScratchFolder&)> run;
  std::function<std::string(const ScratchFolder&)> expected;
};

// The number in each message is the Linux errno: 2 for a missing path, 17 for a name already
// taken, 21 for a folder where a file is needed, 22 for an invalid argument. In the expected texts
// `/` binds tighter than `+`, so the path is joined before the text is put around it.
TEST(FilesCommands, FailuresNameTheCommandThePathAndTheSystemError) {
  const std::vector<FailureCase> cases = {
      {"read a missing file",
       [](const ScratchFolder& f) { return message_of(read_file(f / "missing.tex")); },
       [](const ScratchFolder& f) {
         return "Failed to read " + f / "missing.tex" + ": No such file or directory (os error 2)";
       }},
      {"read a folder",
       [](const ScratchFolder& f) { return message_of(read_file(f.make_folder("chapters"))); },
       [](const ScratchFolder& f) {
         return "Failed to read " + f / "chapters" + ": Is a directory (os error 21)";
       }},
      {"read bytes that are not UTF-8",
       [](const ScratchFolder& f) {
         // 0xE9 opens a three-byte UTF-8 sequence, and the text ends right after it. The message
         // has no error number, since the reading itself succeeds and only the bytes are refused.
         return message_of(read_file(f.write("latin1.tex", "caf\xE9")));
       },
       [](const ScratchFolder& f) {
         return "Failed to read " + f / "latin1.tex" + ": stream did not contain valid UTF-8";
       }},
      {"read a path holding NUL",
       [](const ScratchFolder& f) {
         // The file before the NUL exists, so a path cut at that point would be read successfully
         // instead of failing.
         f.write("a.tex", "x");
         return message_of(read_file(f / "a.tex" + kNul + "b"));
       },
       [](const ScratchFolder& f) {
         return "Failed to read " + f / "a.tex" + kNul + "b: Invalid argument (os error 22)";
       }},
      {"write into a missing folder",
       [](const ScratchFolder& f) { return message_of(write_file(f / "none/a.tex", "x")); },
       [](const ScratchFolder& f) {
         return "Failed to write " + f / "none/a.tex" + ": No such file or directory (os error 2)";
       }},
      {"write over a folder",
       [](const ScratchFolder& f) { return message_of(write_file(f.make_folder("sub"), "x")); },
       [](const ScratchFolder& f) {
         return "Failed to write " + f / "sub" + ": Is a directory (os error 21)";
       }},
      {"write to an empty path",
       [](const ScratchFolder&) { return message_of(write_file("", "x")); },
       [](const ScratchFolder&) {
         // An empty path leaves nothing between the space and the colon.
         return std::string("Failed to write : No such file or directory (os error 2)");
       }},
      {"create a file in a missing folder",
       [](const ScratchFolder& f) { return message_of(create_file(f / "none/a.tex")); },
       [](const ScratchFolder& f) {
         return "Failed to create file " + f / "none/a.tex" +
                ": No such file or directory (os error 2)";
       }},
      {"create a folder that exists",
       [](const ScratchFolder& f) { return message_of(create_directory(f.make_folder("sub"))); },
       [](const ScratchFolder& f) {
         // A folder that is already there is an error, not a success, and the next case shows the
         // same error number when a file holds the name.
         return "Failed to create directory " + f / "sub" + ": File exists (os error 17)";
       }},
      {"create a folder over a file",
       [](const ScratchFolder& f) { return message_of(create_directory(f.write("a.tex"))); },
       [](const ScratchFolder& f) {
         return "Failed to create directory " + f / "a.tex" + ": File exists (os error 17)";
       }},
      {"create a folder whose parent is missing",
       [](const ScratchFolder& f) { return message_of(create_directory(f / "a/b")); },
       [](const ScratchFolder& f) {
         // Only the last folder of the path is made; missing parents are not filled in.
         return "Failed to create directory " + f / "a/b" +
                ": No such file or directory (os error 2)";
       }},
      {"rename a missing entry",
       [](const ScratchFolder& f) { return message_of(rename_entry(f / "old", f / "new")); },
       [](const ScratchFolder& f) {
         return "Failed to rename " + f / "old" + " to " + f / "new" +
                ": No such file or directory (os error 2)";
       }},
      {"rename a file onto a folder",
       [](const ScratchFolder& f) {
         f.write("sub/inside.tex");
         return message_of(rename_entry(f.write("a.tex"), f / "sub"));
       },
       [](const ScratchFolder& f) {
         return "Failed to rename " + f / "a.tex" + " to " + f / "sub" +
                ": Is a directory (os error 21)";
       }},
      {"delete a missing path",
       [](const ScratchFolder& f) { return message_of(delete_entry(f / "missing")); },
       [](const ScratchFolder& f) {
         // A path that does not exist is reported with the file wording. The directory wording
         // appears below, for a folder that could not be emptied.
         return "Failed to delete file " + f / "missing" +
                ": No such file or directory (os error 2)";
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh folder for each case, so names such as a.tex and sub can be used again without one
    // case changing the outcome of another.
    const ScratchFolder folder;
    const std::string message = c.run(folder);
    EXPECT_EQ(message, c.expected(folder));
  }
}

// The system would cut the path at the NUL and act on the folder before it.
TEST(FilesCommands, PathsHoldingNulNeverReachTheFileBeforeTheNul) {
  const ScratchFolder folder;
  const auto project = folder.write("project/main.tex", "keep");
  // Up to the NUL this names the project folder, so a cut path would make the delete remove the
  // whole project and the rename move it away.
  const std::string cut = folder / "project" + kNul + "/ignored";
  EXPECT_EQ(message_of(delete_entry(cut)),
            "Failed to delete file " + cut + ": Invalid argument (os error 22)");
  EXPECT_EQ(
      message_of(write_file(folder / "project/main.tex" + kNul, "lost")),
      "Failed to write " + folder / "project/main.tex" + kNul + ": Invalid argument (os error 22)");
  // create_file empties a file that exists, so a cut path would lose the text of main.tex here.
  EXPECT_EQ(message_of(create_file(folder / "project/main.tex" + kNul)),
            "Failed to create file " + folder / "project/main.tex" + kNul +
                ": Invalid argument (os error 22)");
  EXPECT_EQ(
      message_of(rename_entry(cut, folder / "moved")),
      "Failed to rename " + cut + " to " + folder / "moved" + ": Invalid argument (os error 22)");
  // One check covers all four calls: the file is still at its old path, with its old text.
  EXPECT_EQ(contents_of(project), "keep");
}

TEST(FilesWrite, ReplacesTheWholeFileWithExactlyTheContent) {
  const ScratchFolder folder;
  // Longer than the new text, so a write that did not shorten the file would leave a tail of the
  // old one.
  const auto file = folder.write("main.tex", "a much longer old text\r\n");
  ASSERT_EQ(message_of(write_file(file, "new\n")), "ok");
  EXPECT_EQ(contents_of(file), "new\n");
  ASSERT_EQ(message_of(write_file(folder / "fresh.tex", "\xEF\xBB\xBFx\r\n")), "ok");
  EXPECT_EQ(contents_of(folder / "fresh.tex"), "\xEF\xBB\xBFx\r\n");
  // No temporary file is left beside them.
  EXPECT_EQ(folder.names_in(), (std::set<std::string>{"main.tex", "fresh.tex"}));
}

TEST(FilesWrite, KeepsTheModeAndOwnerOfAnExistingFileAndGivesANewOneTheUmasksMode) {
  const ScratchFolder folder;
  const auto file = folder.write("script.tex", "old");
  // 0640 is not what a new file gets under the common umask 022, which is 0644, so a mode that was
  // not carried over would show.
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  // Only root may give a file away, so only root can keep another's ownership.
  const bool give_away = ::geteuid() == 0;
  if (give_away) {
    ASSERT_EQ(::chown(file.c_str(), files_test::kNobody, files_test::kNobody), 0);
  }
  ASSERT_EQ(message_of(write_file(file, "new")), "ok");
  struct stat status {};
  ASSERT_EQ(::stat(file.c_str(), &status), 0);
  // st_mode also holds the type of the file; the mask keeps just the permission, set-id and sticky
  // bits.
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  if (give_away) {
    EXPECT_EQ(status.st_uid, files_test::kNobody);
    EXPECT_EQ(status.st_gid, files_test::kNobody);
  }

  // The umask can be read only by setting it, so it is set to 0 and put back at once, before the
  // new file is made.
  const mode_t umask_now = ::umask(0);
  ::umask(umask_now);
  ASSERT_EQ(message_of(write_file(folder / "new.tex", "x")), "ok");
  ASSERT_EQ(::stat((folder / "new.tex").c_str(), &status), 0);
  // With a umask of 022 this is 0666 less 022, which is 0644.
  EXPECT_EQ(status.st_mode & 07777, 0666u & ~umask_now);
}

// Users keep shared files in projects through links; a save must reach the
// shared file and leave the link in place.
TEST(FilesWrite, WritesThroughLinksToTheFileTheyLeadTo) {
  const ScratchFolder folder;
  const auto shared = folder.write("shared/preamble.tex", "old");
  const auto direct = folder.link(shared, "project/preamble.tex");
  // A relative link is resolved from the folder that holds it, so this one leads to
  // project/preamble.tex, itself a link to the shared file.
  const auto chained = folder.link("preamble.tex", "project/again.tex");
  // The target does not exist yet, though its folder does. Writing has to create it there and not
  // put a plain file in place of the link.
  const auto dangling = folder.link("../shared/created.tex", "project/created.tex");

  ASSERT_EQ(message_of(write_file(direct, "through the link")), "ok");
  EXPECT_TRUE(is_link(direct));
  EXPECT_EQ(contents_of(shared), "through the link");

  ASSERT_EQ(message_of(write_file(chained, "through two links")), "ok");
  EXPECT_TRUE(is_link(chained));
  EXPECT_EQ(contents_of(shared), "through two links");

  ASSERT_EQ(message_of(write_file(dangling, "made at the target")), "ok");
  EXPECT_TRUE(is_link(dangling));
  EXPECT_EQ(contents_of(folder / "shared/created.tex"), "made at the target");

  // Both folders are checked, as a temporary file could be left beside the link as well as beside
  // the target.
  EXPECT_EQ(folder.names_in("shared"), (std::set<std::string>{"preamble.tex", "created.tex"}));
  EXPECT_EQ(folder.names_in("project"),
            (std::set<std::string>{"preamble.tex", "again.tex", "created.tex"}));
}

// A disk that fills up in the middle of a save must not cost the user the
// file: the old text stays whole and nothing is left beside it. A file size
// limit makes the write fail the way a full disk does.
TEST(FilesWrite, AFailedWriteLeavesTheOldFileWholeAndNoTemporaryFile) {
  const ScratchFolder folder;
  const auto file = folder.write("main.tex", "the old text");
  // The 10,000 bytes are there to run into the size limit. That limit reports error 27, so the
  // message differs from that of a disk that is really full, while the write still breaks off in
  // the same way.
  const auto message = files_test::run_on_a_full_disk(
      [&] { return message_of(write_file(file, std::string(10'000, 'x'))); });
  ASSERT_TRUE(message);
  EXPECT_EQ(*message, "Failed to write " + file + ": File too large (os error 27)");
  EXPECT_EQ(contents_of(file), "the old text");
  EXPECT_EQ(folder.names_in(), (std::set<std::string>{"main.tex"}));
}

// Replacing by rename needs no write permission on the file itself, so it is
// checked: a file the user made read-only stays unchanged.
TEST(FilesWrite, RefusesAFileTheUserMayNotWrite) {
  const ScratchFolder folder;
  // Open to everyone, so that the child running as nobody could make and rename files here. Only
  // the file's own mode, 0444, then stands in the way of the write.
  ASSERT_EQ(::chmod(folder.path().c_str(), 0777), 0);
  const auto file = folder.write("locked.tex", "keep");
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  bool skipped = false;
  const auto message = run_in_child([&] { return message_of(write_file(file, "lost")); },
                                    /*as_nobody=*/true, &skipped);
  if (skipped) GTEST_SKIP() << "cannot drop root here";
  ASSERT_TRUE(message);
  EXPECT_EQ(*message, "Failed to write " + file + ": Permission denied (os error 13)");
  EXPECT_EQ(contents_of(file), "keep");
  // The refusal must not leave a temporary file either.
  EXPECT_EQ(folder.names_in(), (std::set<std::string>{"locked.tex"}));
}

TEST(FilesRead, AnUnreadableFileFailsWithTheSystemsText) {
  const ScratchFolder folder;
  const auto file = folder.write("secret.tex", "x");
  // Root could read the file in spite of mode 0, so the read runs in a child as nobody, and the
  // test is skipped where that is not possible.
  ASSERT_EQ(::chmod(file.c_str(), 0), 0);
  bool skipped = false;
  const auto message =
      run_in_child([&] { return message_of(read_file(file)); }, /*as_nobody=*/true, &skipped);
  if (skipped) GTEST_SKIP() << "cannot drop root here";
  ASSERT_TRUE(message);
  EXPECT_EQ(*message, "Failed to read " + file + ": Permission denied (os error 13)");
}

// Unlike create_directory, which fails when the name is taken, create_file answers "ok" for an
// existing file, and its old text is gone.
TEST(FilesCreate, CreatesAnEmptyFileOrEmptiesAnExistingOne) {
  const ScratchFolder folder;
  ASSERT_EQ(message_of(create_file(folder / "new.tex")), "ok");
  EXPECT_EQ(contents_of(folder / "new.tex"), "");
  const auto existing = folder.write("old.tex", "text");
  ASSERT_EQ(message_of(create_file(existing)), "ok");
  EXPECT_EQ(contents_of(existing), "");
}

TEST(FilesCreate, CreatesExactlyOneFolder) {
  const ScratchFolder folder;
  ASSERT_EQ(message_of(create_directory(folder / "chapters")), "ok");
  EXPECT_TRUE(std::filesystem::is_directory(folder / "chapters"));
  // The new folder starts out empty: nothing is put into it.
  EXPECT_EQ(folder.names_in("chapters"), std::set<std::string>{});
}

TEST(FilesRename, MovesFilesAndFoldersAndReplacesAnExistingFile) {
  const ScratchFolder folder;
  const auto source = folder.write("draft.tex", "draft");
  // Already there when draft.tex is renamed onto it: a file is replaced without an error, while a
  // folder as the target fails, as in the table of failures above.
  const auto existing = folder.write("final.tex", "replaced");
  ASSERT_EQ(message_of(rename_entry(source, existing)), "ok");
  EXPECT_EQ(contents_of(existing), "draft");
  EXPECT_FALSE(exists_no_follow(source));

  folder.write("chapters/one.tex", "one");
  ASSERT_EQ(message_of(rename_entry(folder / "chapters", folder / "parts")), "ok");
  EXPECT_EQ(contents_of(folder / "parts/one.tex"), "one");
  // The old names draft.tex and chapters must be gone, so this also shows that the entries were
  // moved and not copied.
  EXPECT_EQ(folder.names_in(), (std::set<std::string>{"final.tex", "parts"}));
}

TEST(FilesDelete, RemovesAFolderWithEverythingBelowIt) {
  const ScratchFolder folder;
  folder.write("project/main.tex");
  // Below a hidden folder, which read_directory leaves out of its tree. The delete has to find
  // such entries too, or the project folder would not be empty when it is removed.
  folder.write("project/.lumeno/build/main.pdf");
  folder.write("project/chapters/deep/er/intro.tex");
  folder.make_folder("project/empty");
  ASSERT_EQ(message_of(delete_entry(folder / "project")), "ok");
  EXPECT_EQ(folder.names_in(), std::set<std::string>{});
}

// A nesting far deeper than any recursion would be wise to follow, and deeper
// than the descriptors the process may hold: the removal runs in a child
// whose limit is set low, so the outcome does not depend on this machine's.
TEST(FilesDelete, RemovesAFolderNestedDeeperThanTheOpenFileLimit) {
  constexpr rlim_t kOpenFileLimit = 64;
  const ScratchFolder folder;
  // 4 * 64 gives 256 levels, so a walk that kept one descriptor open for each level would run out
  // long before it reached the leaf.
  ASSERT_FALSE(folder.make_nested("d", 4 * kOpenFileLimit, "leaf.tex").empty());
  const auto message = run_in_child(
      [&] {
        // Sets the soft and the hard limit, in the child only. The nested folders are made
        // beforehand, under the normal limit.
        const rlimit limit{kOpenFileLimit, kOpenFileLimit};
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return std::string("setrlimit failed");
        return message_of(delete_entry(folder / "d"));
      },
      /*as_nobody=*/false);
  ASSERT_TRUE(message);
  EXPECT_EQ(*message, "ok");
  EXPECT_EQ(folder.names_in(), std::set<std::string>{});
}

// "." and ".." name what the text says, as on the system the program was first
// written for: through a link they never reach the link's target or the folder
// above it.
TEST(FilesDelete, DotAndDotDotAreResolvedByTextBeforeTheLinkRule) {
  // The set holds what stays in the project folder. An empty set means that the project folder
  // itself is gone, not that it is left empty.
  struct DotCase {
    const char* path;
    std::set<std::string> left_in_project;
  };
  // By text, "project/link/.." is "project", so the whole project goes. The other two paths both
  // come down to "project/link", so only the link is removed and main.tex stays. Followed through
  // the link, the first would mean "elsewhere" and the last "elsewhere/target".
  const std::vector<DotCase> cases = {
      {"project/link/..", {}},
      {"project/link/.", {"main.tex"}},
      {"project/link/sub/..", {"main.tex"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const ScratchFolder folder;
    folder.write("elsewhere/target/sub/kept.tex", "kept");
    folder.write("elsewhere/sibling/kept.tex", "kept");
    folder.write("project/main.tex", "main");
    folder.link(folder / "elsewhere/target", "project/link");
    EXPECT_EQ(message_of(delete_entry(folder / c.path)), "ok");
    if (c.left_in_project.empty()) {
      EXPECT_FALSE(exists_no_follow(folder / "project"));
    } else {
      EXPECT_EQ(folder.names_in("project"), c.left_in_project);
    }
    // Both folders outside the project have to survive every case, as they are what a path
    // resolved through the link would reach.
    EXPECT_EQ(folder.names_in("elsewhere"), (std::set<std::string>{"target", "sibling"}));
    EXPECT_EQ(contents_of(folder / "elsewhere/target/sub/kept.tex"), "kept");
    EXPECT_EQ(contents_of(folder / "elsewhere/sibling/kept.tex"), "kept");
  }
}

// Deleting through a link must never reach what the link leads to.
TEST(FilesDelete, RemovesLinksAsLinksAndNeverTouchesTheirTargets) {
  // `delete_what` makes the link and returns the path to delete. A plain function pointer is
  // enough because the lambdas capture nothing.
  struct LinkCase {
    const char* name;
    std::string (*delete_what)(const ScratchFolder&);
    std::set<std::string> left_at_top;
  };
  // A slash at the end normally makes the system follow a link to its folder, so that case checks
  // that the link itself is still what gets removed. In the first case the link is met during the
  // walk, and in the others it is the path given.
  const std::vector<LinkCase> cases = {
      {"a link to a folder, inside a deleted folder",
       [](const ScratchFolder& f) {
         f.link(f / "outside", "project/linked");
         return f / "project";
       },
       {"outside"}},
      {"a link to a folder as the path itself",
       [](const ScratchFolder& f) { return f.link(f / "outside", "linked"); },
       {"outside"}},
      {"a link to a folder, the path ending with a slash",
       [](const ScratchFolder& f) { return f.link(f / "outside", "linked") + "/"; },
       {"outside"}},
      {"a link to a file",
       [](const ScratchFolder& f) { return f.link(f / "outside/keep.tex", "linked.tex"); },
       {"outside"}},
      {"a dangling link",
       [](const ScratchFolder& f) { return f.link(f / "nowhere", "dangling"); },
       {"outside"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ScratchFolder folder;
    folder.write("outside/keep.tex", "keep");
    // The target is written before this call, so a delete that went through the link would have
    // something to destroy.
    const std::string path = c.delete_what(folder);
    EXPECT_EQ(message_of(delete_entry(path)), "ok");
    EXPECT_EQ(folder.names_in(), c.left_at_top);
    EXPECT_EQ(contents_of(folder / "outside/keep.tex"), "keep");
  }
}

TEST(FilesDelete, AFolderThatCannotBeEmptiedFailsAsADirectory) {
  const ScratchFolder folder;
  folder.write("project/locked/main.tex");
  // 0555 lets the child list and enter the folder but not remove names from it, so main.tex cannot
  // be deleted and the folder cannot be emptied.
  ASSERT_EQ(::chmod((folder / "project/locked").c_str(), 0555), 0);
  bool skipped = false;
  // The folders above are opened to everyone, so that the locked one is the only cause of the
  // failure.
  ASSERT_EQ(::chmod(folder.path().c_str(), 0777), 0);
  ASSERT_EQ(::chmod((folder / "project").c_str(), 0777), 0);
  const auto message = run_in_child([&] { return message_of(delete_entry(folder / "project")); },
                                    /*as_nobody=*/true, &skipped);
  ::chmod((folder / "project/locked").c_str(), 0755);
  if (skipped) GTEST_SKIP() << "cannot drop root here";
  ASSERT_TRUE(message);
  // The message names the folder that was asked for, not the entry deeper down at which the
  // removal stopped.
  EXPECT_EQ(*message, "Failed to delete directory " + folder / "project" +
                          ": Permission denied (os error 13)");
  EXPECT_TRUE(exists_no_follow(folder / "project/locked/main.tex"));
}

}  // namespace
}  // namespace lumeno
