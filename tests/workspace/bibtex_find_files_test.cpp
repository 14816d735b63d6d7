// Which files find_bib_files lists, on real folders: the extension rule, the
// hidden names, links, unreadable folders and the walk order.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "bibtex_test_support.h"
#include "commands/bibtex/find_bib_files.h"

namespace lumeno {
namespace {

namespace fs = std::filesystem;
using bibtex_test::ScratchFolder;

// Brings a list of paths into one fixed order. Tests about which files are found pass both the
// result and the expectation through it, because the walk follows the file system's listing order;
// KeepsTheWalkOrder compares the unsorted lists instead.
std::vector<std::string> sorted(std::vector<std::string> paths) {
  std::ranges::sort(paths);
  return paths;
}

// The extension must be exactly ".bib" in lower case, and a name that starts with a dot is left
// out at any depth, be it a file or a folder. The file ".bib" is therefore hidden, not a match,
// while node_modules and target are walked like other folders.
TEST(BibtexFindFiles, ListsBibFilesOutsideHiddenNames) {
  const ScratchFolder project;
  for (const char* file :
       {"refs.bib", "chapters/more.bib", ".lumeno/build/old.bib", ".hidden.bib", "data/REFS.BIB",
        "notes.txt", "a.b.bib", "refs.Bib", ".bib", "bib", "refs.bib.bak", "refs.bib.", "x.bibx",
        "sub/.git/in-hidden.bib", "sub/deeper/deep.bib", "node_modules/pkg/kept.bib",
        "target/kept-too.bib"}) {
    project.write(file, "@misc{k}");
  }
  // A folder with a matching name must not be listed as a file.
  project.make_folder("folder.bib");
  const std::string root = project.path().string();

  EXPECT_EQ(sorted(find_bib_files(root)),
            sorted({root + "/refs.bib", root + "/chapters/more.bib", root + "/a.b.bib",
                    root + "/sub/deeper/deep.bib", root + "/node_modules/pkg/kept.bib",
                    root + "/target/kept-too.bib"}));
}

TEST(BibtexFindFiles, BuildsPathsFromTheRootTextAsGiven) {
  const ScratchFolder project;
  project.write("inside/refs.bib", "");
  // The byte FF can never occur in UTF-8, so this name has no exact JSON or UTF-8 form; the result
  // shows the three bytes EF BF BD in its place.
  project.write("bad\xFFname.bib", "");
  const std::string root = project.path().string();

  EXPECT_EQ(sorted(find_bib_files(root + "/")),
            sorted({root + "/inside/refs.bib", root + "/bad\xEF\xBF\xBDname.bib"}))
      << "no doubled slash, and a name that is not UTF-8 shows U+FFFD";
  EXPECT_EQ(find_bib_files(root + "/inside/../inside"),
            std::vector<std::string>{root + "/inside/../inside/refs.bib"})
      << "the root text is not normalised";
}

TEST(BibtexFindFiles, OnlyFoldersBelowTheRootCountAsHidden) {
  const ScratchFolder home;
  home.write(".projects/paper/refs.bib", "");
  // The root's own path contains ".projects", yet its files are listed: the hidden rule looks only
  // at names found during the walk.
  const std::string root = (home.path() / ".projects/paper").string();
  EXPECT_EQ(find_bib_files(root), std::vector<std::string>{root + "/refs.bib"});
}

TEST(BibtexFindFiles, NeverFollowsLinksBelowTheRoot) {
  const ScratchFolder place;
  place.write("elsewhere/linked.bib", "");
  place.write("project/own.bib", "");
  // Three kinds of link: to a folder, to a file and to nothing. The last two have names ending in
  // ".bib", so the extension rule alone would let them through.
  fs::create_symlink(place.path() / "elsewhere", place.path() / "project/folder-link");
  fs::create_symlink(place.path() / "elsewhere/linked.bib", place.path() / "project/file-link.bib");
  fs::create_symlink(place.path() / "nowhere.bib", place.path() / "project/dangling.bib");
  const std::string root = (place.path() / "project").string();

  EXPECT_EQ(find_bib_files(root), std::vector<std::string>{root + "/own.bib"});

  // The root itself is the folder the user opened, link or not.
  fs::create_symlink(place.path() / "project", place.path() / "root-link");
  // The results start with the link's path as it was passed in, not with the folder it points to.
  const std::string linked_root = (place.path() / "root-link").string();
  EXPECT_EQ(find_bib_files(linked_root), std::vector<std::string>{linked_root + "/own.bib"});
}

TEST(BibtexFindFiles, AnythingButAReadableFolderGivesNothing) {
  const ScratchFolder place;
  const std::string file = place.write("refs.bib", "");
  // The last root needs the explicit length 2, or the string would end at the NUL. Cut off there,
  // the path would name the existing folder and refs.bib would be listed, so an empty result shows
  // that the whole path was judged.
  for (const std::string& root : {(place.path() / "missing").string(), file, std::string(),
                                  place.path().string() + std::string("\0x", 2)}) {
    SCOPED_TRACE("[" + root + "]");
    EXPECT_EQ(find_bib_files(root), std::vector<std::string>{});
  }
}

// Depth first in the order the file system lists each folder: a folder's
// files come right after the folder, before its next sibling.
std::vector<std::string> expected_walk(const fs::path& folder, const std::string& shown) {
  std::vector<std::string> paths;
  // The listing order is unspecified, so the expectation is read from the same unchanged folder
  // instead of being written down. There is no extension check here: the caller creates nothing
  // but .bib files.
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_directory()) {
      const auto below = expected_walk(entry.path(), shown + "/" + name);
      paths.insert(paths.end(), below.begin(), below.end());
    } else {
      paths.push_back(shown + "/" + name);
    }
  }
  return paths;
}

TEST(BibtexFindFiles, KeepsTheWalkOrder) {
  const ScratchFolder project;
  for (const char* file : {"a.bib", "m/one.bib", "m/n/two.bib", "m/n/three.bib", "m/four.bib",
                           "z/five.bib", "b.bib", "z/y/x/six.bib"}) {
    project.write(file, "");
  }
  const std::string root = project.path().string();
  EXPECT_EQ(find_bib_files(root), expected_walk(project.path(), root));
}

// CI runs as root, which reads any folder: the walk then runs in a child that
// has dropped to nobody.
TEST(BibtexFindFiles, SkipsFoldersItCannotRead) {
  const ScratchFolder project;
  project.write("open/seen.bib", "");
  project.write("closed/unseen.bib", "");
  project.write("top.bib", "");
  ::chmod(project.path().c_str(), 0755);
  ::chmod((project.path() / "closed").c_str(), 0);
  const std::string root = project.path().string();
  const auto expected = sorted({root + "/open/seen.bib", root + "/top.bib"});

  // As nobody: 0 when the walk listed exactly the readable files, 2 when the
  // child could not drop root.
  const auto walk_as_nobody = [&] {
    const pid_t child = ::fork();
    if (child == 0) {
      // The group goes first, because after setuid the process no longer has the right to change
      // it. The child leaves through _exit so that it neither runs exit handlers nor flushes
      // output buffers copied from the parent.
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
      ::_exit(sorted(find_bib_files(root)) == expected ? 0 : 1);
    }
    int status = 0;
    // A failed fork, a failed wait and a child killed by a signal all give -1, which fails the
    // final check.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  };
  const bool as_root = ::geteuid() == 0;
  // The walk must run while the folder is still closed, but its result is checked only after the
  // permissions are restored, so a failed check cannot leave the folder locked.
  const auto listed = as_root ? std::vector<std::string>{} : sorted(find_bib_files(root));
  const int child_outcome = as_root ? walk_as_nobody() : 0;
  ::chmod((project.path() / "closed").c_str(), 0755);  // so the scratch folder can go

  if (!as_root) {
    EXPECT_EQ(listed, expected);
    return;
  }
  if (child_outcome == 2) GTEST_SKIP() << "cannot drop to user nobody";
  EXPECT_EQ(child_outcome, 0) << "the walk as nobody did not list exactly the readable files";
}

}  // namespace
}  // namespace lumeno
