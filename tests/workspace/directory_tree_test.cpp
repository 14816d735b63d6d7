/*
 * Builds small folders on disk, reads them with read_directory and compares the resulting tree, or
 * the JSON made from it, with what the page should get. Most tests follow one path: fill a scratch
 * folder, read it, assert that the result holds a value, then look at names, paths and children.
 * The assertion has to come first because the tree is dereferenced right after it. The permission
 * test reads in a child process that has given up root. The last test leaves the disk out and
 * compares sort keys directly.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "commands/files/entry_order.h"
#include "commands/files/read_directory.h"
#include "files_test_support.h"
#include "lib/json.h"

namespace lumeno {
namespace {

using files_test::message_of;
using files_test::run_in_child;
using files_test::ScratchFolder;

// Looks at one level only and keeps its order, so comparing the result with a list checks the
// order, the absence of extra names and the absence of duplicates at once.
std::vector<std::string> names_of(const std::vector<FileEntry>& entries) {
  std::vector<std::string> names;
  for (const auto& entry : entries) names.push_back(entry.name);
  return names;
}

// Searches one level, not the children. The pointer leads into the caller's vector, so it is good
// only while that vector lives unchanged; it is null when no entry has the name.
const FileEntry* find_entry(const std::vector<FileEntry>& entries, const std::string& name) {
  for (const auto& entry : entries) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

// The order the system lists the folder in, which decides ties.
std::vector<std::string> listing_order(const std::string& folder) {
  std::vector<std::string> names;
  // The iterator leaves out "." and ".." and promises no particular order, so the order has to be
  // read back from the folder instead of assumed from the order of writing.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

TEST(DirectoryTree, FoldersComeFirstThenNamesWithoutRegardToCase) {
  const ScratchFolder folder;
  folder.write("B.tex");
  folder.write("a.tex");
  // Made only to be left out: the name starts with a dot, so the expected list does not hold it.
  folder.make_folder(".git/objects");
  folder.make_folder("Chapters");
  folder.make_folder("appendix");
  folder.write("zeta.tex");
  // The first byte, 0xC3 (195), is above 'z' (122), so the name sorts after zeta.tex.
  folder.write("\xC3\x89t\xC3\xA9.tex");  // Été.tex
  folder.write("a.tex.bak");

  const auto tree = read_directory(folder.path());
  ASSERT_TRUE(tree) << tree.error();
  // By plain bytes 'C' (67) would come before 'a' (97) and put Chapters ahead of appendix, and
  // B.tex ahead of a.tex. Lower-casing both sides gives the order below.
  EXPECT_EQ(names_of(*tree),
            (std::vector<std::string>{"appendix", "Chapters", "a.tex", "a.tex.bak", "B.tex",
                                      "zeta.tex", "\xC3\x89t\xC3\xA9.tex"}));
}

// All three names become notes.tex when lower-cased, so none sorts before another and the sort has
// to leave ties where they were. Nothing is written between the two listings, as that could change
// the order.
TEST(DirectoryTree, NamesEqualWhenLowerCasedKeepTheListingOrder) {
  const ScratchFolder folder;
  folder.write("Notes.tex");
  folder.write("notes.tex");
  folder.write("NOTES.tex");
  const auto tree = read_directory(folder.path());
  ASSERT_TRUE(tree) << tree.error();
  EXPECT_EQ(names_of(*tree), listing_order(folder.path()));
}

TEST(DirectoryTree, LeavesOutHiddenEntriesTargetAndNodeModulesAtEveryDepth) {
  const ScratchFolder folder;
  folder.write(".latexmkrc");
  // A plain file here, and chapters/node_modules below is one too: the rule goes by the name, not
  // by the kind of entry. It is exact about case, so Target and Node_Modules stay.
  folder.write("target");
  folder.write("node_modules/pkg/index.js");
  folder.write("main.tex");
  folder.write("Target/kept.tex");
  folder.write("Node_Modules/kept.js");
  folder.write("chapters/target/out.txt");
  folder.write("chapters/.hidden.tex");
  folder.write("chapters/node_modules");
  folder.write("chapters/intro.tex");

  const auto tree = read_directory(folder.path());
  ASSERT_TRUE(tree) << tree.error();
  EXPECT_EQ(names_of(*tree),
            (std::vector<std::string>{"chapters", "Node_Modules", "Target", "main.tex"}));
  EXPECT_EQ(names_of(*find_entry(*tree, "chapters")->children),
            std::vector<std::string>{"intro.tex"});
  EXPECT_EQ(names_of(*find_entry(*tree, "Target")->children), std::vector<std::string>{"kept.tex"});
}

// The page relies on the record's exact shape: keys in this order, children
// an array for every folder (empty ones included) and null for the rest.
TEST(DirectoryTree, WritesFileEntriesAsTheFrontEndReadsThem) {
  const ScratchFolder folder;
  folder.write("chapters/intro.tex");
  folder.make_folder("empty");
  folder.write("main.tex");
  const auto tree = read_directory(folder.path());
  ASSERT_TRUE(tree) << tree.error();
  // Spliced into the expected text as it is, which holds as long as the scratch path has no
  // character that JSON would escape.
  const std::string& p = folder.path();
  EXPECT_EQ(file_tree_json(*tree),
            R"([{"name":"chapters","path":")" + p + R"(/chapters","is_dir":true,"children":[)" +
                R"({"name":"intro.tex","path":")" + p +
                R"(/chapters/intro.tex","is_dir":false,"children":null}]},)" +
                R"({"name":"empty","path":")" + p + R"(/empty","is_dir":true,"children":[]},)" +
                R"({"name":"main.tex","path":")" + p +
                R"(/main.tex","is_dir":false,"children":null}])");
}

TEST(DirectoryTree, AnEmptyFolderGivesAnEmptyList) {
  const ScratchFolder folder;
  EXPECT_EQ(read_directory(folder.path()), std::vector<FileEntry>{});
}

// A link is listed with is_dir false and no children, whatever it leads to, so linked-folder sorts
// among the files. The empty folder has an empty list of children instead, and the two must not be
// mixed up.
TEST(DirectoryTree, ListsLinksWithoutEnteringThem) {
  const ScratchFolder folder;
  folder.write("outside/secret.tex");
  folder.link(folder / "outside", "project/linked-folder");
  folder.link(folder / "outside/secret.tex", "project/linked-file.tex");
  folder.link(folder / "nowhere", "project/dangling");
  folder.make_folder("project/real");

  const auto tree = read_directory(folder / "project");
  ASSERT_TRUE(tree) << tree.error();
  const std::string project = folder / "project";
  EXPECT_EQ(*tree, (std::vector<FileEntry>{
                       {"real", project + "/real", true, std::vector<FileEntry>{}},
                       {"dangling", project + "/dangling", false, std::nullopt},
                       {"linked-file.tex", project + "/linked-file.tex", false, std::nullopt},
                       {"linked-folder", project + "/linked-folder", false, std::nullopt},
                   }));
}

// A link as the folder asked for is followed: it is how the user named it.
TEST(DirectoryTree, FollowsALinkAtTheTopAndKeepsItsPathText) {
  const ScratchFolder folder;
  folder.write("real/main.tex");
  const auto link = folder.link(folder / "real", "linked");
  const auto tree = read_directory(link);
  ASSERT_TRUE(tree) << tree.error();
  EXPECT_EQ(*tree, (std::vector<FileEntry>{{"main.tex", link + "/main.tex", false, std::nullopt}}));
}

TEST(DirectoryTree, PathsJoinTheArgumentWithOneSeparator) {
  const ScratchFolder folder;
  folder.write("chapters/intro.tex");
  // The second argument already ends with a slash; adding another without looking would give
  // "//chapters" in the path.
  for (const std::string& argument : {folder.path(), folder.path() + "/"}) {
    SCOPED_TRACE(argument);
    const auto tree = read_directory(argument);
    ASSERT_TRUE(tree) << tree.error();
    ASSERT_EQ(tree->size(), 1u);
    EXPECT_EQ(tree->front().path, folder / "chapters");
    EXPECT_EQ(tree->front().children->front().path, folder / "chapters/intro.tex");
  }
}

TEST(DirectoryTree, OnlyAFolderCanBeRead) {
  const ScratchFolder folder;
  // The last argument names an existing folder up to its NUL byte, so it would be read if the path
  // were cut there. The NUL needs an explicit length, since a string built from the literal alone
  // would be empty.
  const std::vector<std::string> arguments = {
      folder.write("main.tex"),
      folder / "missing",
      "",
      folder.link(folder / "missing", "dangling"),
      folder.path() + std::string("\0", 1),
  };
  for (const auto& argument : arguments) {
    SCOPED_TRACE(argument);
    EXPECT_EQ(message_of(read_directory(argument)), "Not a directory: " + argument);
  }
}

// Names on Linux are bytes; the page gets them as valid UTF-8, and the
// folder's contents are still listed.
TEST(DirectoryTree, NamesThatAreNotUtf8AreShownWithReplacementCharacters) {
  const ScratchFolder folder;
  // In UTF-8 the byte 0xE9 must be followed by continuation bytes, and here the name ends, so it
  // becomes U+FFFD, written EF BF BD.
  folder.write("caf\xE9/menu.tex");
  const auto tree = read_directory(folder.path());
  ASSERT_TRUE(tree) << tree.error();
  ASSERT_EQ(tree->size(), 1u);
  EXPECT_EQ(tree->front().name, "caf\xEF\xBF\xBD");
  EXPECT_EQ(tree->front().path, folder / "caf\xEF\xBF\xBD");
  ASSERT_EQ(tree->front().children->size(), 1u);
  // The shown path no longer holds the folder's real bytes, so finding menu.tex proves that the
  // walk opened the folder by its raw name.
  EXPECT_EQ(tree->front().children->front().path, folder / "caf\xEF\xBF\xBD/menu.tex");
  EXPECT_NO_THROW((void)file_tree_json(*tree));
}

TEST(DirectoryTree, AnUnreadableFolderIsListedWithoutChildren) {
  const ScratchFolder folder;
  folder.write("locked/secret.tex");
  folder.write("open/main.tex");
  // Mode bits do not stop root, so the reading is done in a child running as nobody. The mode is
  // put back right after the child ends, before any line that can leave the test.
  ASSERT_EQ(::chmod((folder / "locked").c_str(), 0), 0);
  bool skipped = false;
  const auto json = run_in_child(
      [&] {
        // The child hands back text, so the tree is turned into JSON there; a failure comes back
        // as its error text and shows up in the comparison.
        const auto tree = read_directory(folder.path());
        return tree ? file_tree_json(*tree) : tree.error();
      },
      /*as_nobody=*/true, &skipped);
  ::chmod((folder / "locked").c_str(), 0755);
  if (skipped) GTEST_SKIP() << "cannot drop root here";
  ASSERT_TRUE(json);
  const std::string& p = folder.path();
  EXPECT_EQ(*json, R"([{"name":"locked","path":")" + p +
                       R"(/locked","is_dir":true,"children":[]},)" + R"({"name":"open","path":")" +
                       p + R"(/open","is_dir":true,"children":[{"name":"main.tex","path":")" + p +
                       R"(/open/main.tex","is_dir":false,"children":null}]}])");
}

// Deeper than a recursive walk and a recursive writer would be wise to go.
TEST(DirectoryTree, ListsADeeplyNestedFolder) {
  const ScratchFolder folder;
  constexpr int kDepth = 1500;
  const std::string leaf = folder.make_nested("d", kDepth, "leaf.tex");
  ASSERT_FALSE(leaf.empty());

  const auto tree = read_directory(folder.path());
  ASSERT_TRUE(tree) << tree.error();
  // Steps down one folder per pass without copying. The size is asserted before front() is used,
  // and after kDepth steps the pointer is at the list that holds the leaf.
  const std::vector<FileEntry>* level = &*tree;
  for (int depth = 0; depth < kDepth; ++depth) {
    ASSERT_EQ(level->size(), 1u) << "at depth " << depth;
    level = &*level->front().children;
  }
  ASSERT_EQ(level->size(), 1u);
  EXPECT_EQ(level->front().path, leaf);
  const auto json = file_tree_json(*tree);
  EXPECT_NE(json.find("/leaf.tex\""), std::string::npos);
  EXPECT_TRUE(Json::accept(json));
}

TEST(DirectoryTreeOrder, ComparesFoldersFirstThenLowerCasedBytes) {
  // The two flags are the expected answers for comparing (a, b) and (b, a). Both false means a
  // tie, which leaves the listing order to decide.
  struct OrderCase {
    const char* name;
    bool a_is_dir;
    std::string a;
    bool b_is_dir;
    std::string b;
    bool a_first;
    bool b_first;
  };
  const std::vector<OrderCase> cases = {
      {"a folder before a file", true, "zz", false, "aa", true, false},
      {"case does not matter", false, "b", false, "A", false, true},
      {"a prefix comes first", false, "main", false, "main.tex", true, false},
      {"an accented capital after every ASCII letter", false, "zeta", false, "\xC3\x89t\xC3\xA9",
       true, false},
      {"equal when lower-cased", false, "Notes", false, "notes", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto a = files::sort_key_of(c.a_is_dir, c.a);
    const auto b = files::sort_key_of(c.b_is_dir, c.b);
    EXPECT_EQ(files::compare_entries(a, b), c.a_first);
    EXPECT_EQ(files::compare_entries(b, a), c.b_first);
  }
}

}  // namespace
}  // namespace lumeno
