/*
 * Checks which files get_project_files returns for a project folder, in what order, and how it
 * spells their paths. Each test lays out a small tree in a scratch folder, lists it, and compares
 * the full path strings or the error text. Where order is not the point, both sides go through
 * sorted; the walk-order test compares the raw result with a walk of its own. The
 * unreadable-folder test does its listing in a child process, because the permissions it sets
 * would not stop root.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "commands/files/get_project_files.h"
#include "files_test_support.h"

namespace lumeno {
namespace {

using files_test::message_of;
using files_test::run_in_child;
using files_test::ScratchFolder;

// Works on its own copy, so the caller's list keeps its order. It is needed because the system may
// list a folder's entries in any order.
std::vector<std::string> sorted(std::vector<std::string> paths) {
  std::sort(paths.begin(), paths.end());
  return paths;
}

// Nine files are written and two remain. Hidden and build folders are left out at any depth, as
// chapters/deep/target and chapters/.git show, and so is a hidden file in an ordinary folder.
TEST(ProjectFiles, KeepsOnlyVisibleFilesOutsideHiddenAndBuildFolders) {
  const ScratchFolder folder;
  folder.write("main.tex");
  folder.write("chapters/intro.tex");
  folder.write(".lumeno/config.json");
  folder.write(".lumeno/build/main.pdf");
  folder.write("node_modules/pkg/index.js");
  folder.write("target/out.txt");
  folder.write("figures/.hidden.png");
  folder.write("chapters/deep/target/out.txt");
  folder.write("chapters/.git/HEAD");

  const auto files = get_project_files(folder.path());
  ASSERT_TRUE(files) << files.error();
  EXPECT_EQ(sorted(*files), sorted({folder / "main.tex", folder / "chapters/intro.tex"}));
}

// Only folder names decide what is not entered: files of those names are
// ordinary files, and the check is case-sensitive.
TEST(ProjectFiles, KeepsFilesNamedLikeExcludedFoldersAndEntersOtherCases) {
  // The file target and the folder Target sit side by side, so this needs a file system that tells
  // upper and lower case apart.
  const ScratchFolder folder;
  folder.write("target");
  folder.write("node_modules");
  folder.write("Target/kept.tex");
  folder.write("Node_Modules/kept.js");
  const auto files = get_project_files(folder.path());
  ASSERT_TRUE(files) << files.error();
  EXPECT_EQ(sorted(*files), sorted({folder / "target", folder / "node_modules",
                                    folder / "Target/kept.tex", folder / "Node_Modules/kept.js"}));
}

TEST(ProjectFiles, OnlyFoldersBelowTheRootCount) {
  const ScratchFolder folder;
  // The root itself lies inside a hidden folder. Applying the name check to the whole path would
  // drop everything, so only names below the root may be judged.
  const auto root = folder.make_folder(".projects/thesis");
  folder.write(".projects/thesis/main.tex");
  const auto files = get_project_files(root);
  ASSERT_TRUE(files) << files.error();
  EXPECT_EQ(*files, std::vector<std::string>{root + "/main.tex"});
}

TEST(ProjectFiles, NeitherKeepsNorEntersLinks) {
  const ScratchFolder folder;
  folder.write("outside/shared.tex");
  folder.write("project/main.tex");
  // The link's target comes first and its own place second. A link to a regular file is left out
  // even though the target would be listed if it stood here itself.
  folder.link(folder / "outside/shared.tex", "project/linked.tex");
  folder.link(folder / "outside", "project/linked-folder");
  // Points back to the folder that holds it, so a walk that followed links would go round in
  // circles.
  folder.link(folder / "project", "project/loop");
  const auto files = get_project_files(folder / "project");
  ASSERT_TRUE(files) << files.error();
  EXPECT_EQ(*files, std::vector<std::string>{folder / "project/main.tex"});
}

// Depth first, each folder in the order the system lists it: the contents of
// a folder follow it at once, before its next sibling.
TEST(ProjectFiles, ListsInWalkOrder) {
  const ScratchFolder folder;
  folder.write("a.tex");
  folder.write("b/one.tex");
  folder.write("b/c/two.tex");
  folder.write("b/three.tex");
  folder.write("d.tex");
  folder.write("e/four.tex");

  std::vector<std::string> expected;
  // The same walk done by hand, recursively, as a reference.
  std::function<void(const std::string&)> walk = [&](const std::string& at) {
    // The order is unspecified, but the tree does not change between the two walks, so both should
    // see the same one. If b is listed before a.tex, all three files under b come before a.tex.
    for (const auto& entry : std::filesystem::directory_iterator(at)) {
      const std::string path = at + "/" + entry.path().filename().string();
      // No filter is needed here, because the tree has no links, hidden names or build folders.
      if (entry.is_directory()) {
        walk(path);
      } else {
        expected.push_back(path);
      }
    }
  };
  walk(folder.path());

  const auto files = get_project_files(folder.path());
  ASSERT_TRUE(files) << files.error();
  EXPECT_EQ(*files, expected);
}

TEST(ProjectFiles, AnEmptyProjectHasNoFiles) {
  const ScratchFolder folder;
  // An empty list is a success, not an error: a result holding an error would not compare equal to
  // the empty vector.
  EXPECT_EQ(get_project_files(folder.path()), std::vector<std::string>{});
}

TEST(ProjectFiles, OnlyAFolderCanBeListed) {
  const ScratchFolder folder;
  // A file, a missing path, an empty string, and a real folder's path followed by a zero byte. The
  // last would pass as the folder itself if it were cut off at the zero.
  const std::vector<std::string> roots = {folder.write("main.tex"), folder / "missing", "",
                                          folder.path() + std::string("\0", 1)};
  for (const auto& root : roots) {
    SCOPED_TRACE(root);
    EXPECT_EQ(message_of(get_project_files(root)), "Not a directory: " + root);
  }
}

TEST(ProjectFiles, PathsJoinTheRootWithOneSeparator) {
  const ScratchFolder folder;
  folder.write("chapters/intro.tex");
  // The root's own trailing slash must not be doubled: the result reads chapters/intro.tex after
  // one separator, the same as without the slash.
  const auto files = get_project_files(folder.path() + "/");
  ASSERT_TRUE(files) << files.error();
  EXPECT_EQ(*files, std::vector<std::string>{folder / "chapters/intro.tex"});
}

TEST(ProjectFiles, NamesThatAreNotUtf8AreShownWithReplacementCharacters) {
  const ScratchFolder folder;
  // The single byte E9 is not valid UTF-8 before a slash. It comes back as the three bytes EF BF
  // BD, so the listed path is fit for display but no longer names the folder on disk.
  folder.write("caf\xE9/menu.tex");
  const auto files = get_project_files(folder.path());
  ASSERT_TRUE(files) << files.error();
  EXPECT_EQ(*files, std::vector<std::string>{folder / "caf\xEF\xBF\xBD/menu.tex"});
}

TEST(ProjectFiles, SkipsUnreadableFoldersSilently) {
  const ScratchFolder folder;
  folder.write("locked/secret.tex");
  folder.write("main.tex");
  // Mode 0 keeps ordinary users out but not root, so the listing below runs in a child under an
  // unprivileged user.
  ASSERT_EQ(::chmod((folder / "locked").c_str(), 0), 0);
  bool skipped = false;
  const auto listed = run_in_child(
      [&] {
        const auto files = get_project_files(folder.path());
        // An error is handed back as the child's text, so it shows up in the comparison below
        // instead of being lost with the child.
        if (!files) return files.error();
        std::string joined;
        for (const auto& file : *files) joined += file + "\n";
        return joined;
      },
      /*as_nobody=*/true, &skipped);
  ::chmod((folder / "locked").c_str(), 0755);
  // Comes after the mode is restored, so that neither a skip nor a failed check leaves a locked
  // folder behind for the clean-up.
  if (skipped) GTEST_SKIP() << "cannot drop root here";
  ASSERT_TRUE(listed);
  EXPECT_EQ(*listed, folder / "main.tex" + "\n");
}

}  // namespace
}  // namespace lumeno
