// The watcher's pure parts: batching changes over time, and the paths it
// works with.

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/path_join.h"
#include "watcher/change_debouncer.h"
#include "watcher/watch_error_text.h"
#include "watcher/watch_paths.h"
#include "watcher/watch_root.h"
#include "watcher/watch_table.h"

namespace lumeno::watcher {
namespace {

using namespace std::chrono_literals;
using Clock = ChangeDebouncer::Clock;

// One moment on a replayed timeline. The loop in the test below adds `change`, if there is one,
// and then asks for a due batch, both at start + `at`, so time is passed in and nothing sleeps.
struct DebounceStep {
  Clock::duration at;            // since the start
  std::string change;            // added at `at`; empty: only look
  std::vector<std::string> due;  // the batch taken at `at`; empty: none due
};

struct DebounceCase {
  std::string name;
  std::vector<DebounceStep> steps;
};

// The last case shows both limits at work. Its changes come at most 400 ms apart, so the quiet
// period never runs out: after the one at 1999 ms it would end at 2499 ms. The batch is still due
// at 2000 ms, counted from its first change at 0 ms. The change at 2100 ms opens a new batch, due
// at 2600 ms. Paths are expected in the order of their first change, so /p/log comes before
// /p/aux.
TEST(FolderWatcherDebounce, BatchesFallDueAsChangesSettle) {
  // Quiet period 500 ms; a batch that never settles is due after 2 s.
  const std::vector<DebounceCase> cases = {
      {"a change is due once 500 ms passed without another",
       {{0ms, "/p/a", {}}, {499ms, "", {}}, {500ms, "", {"/p/a"}}, {2000ms, "", {}}}},
      {"a later change pushes the batch back",
       {{0ms, "/p/a", {}}, {400ms, "/p/b", {}}, {800ms, "", {}}, {900ms, "", {"/p/a", "/p/b"}}}},
      {"a path enters a batch once, at its first change",
       {{0ms, "/p/a", {}}, {10ms, "/p/b", {}}, {20ms, "/p/a", {}}, {520ms, "", {"/p/a", "/p/b"}}}},
      {"a path may come again in the next batch",
       {{0ms, "/p/a", {}}, {500ms, "", {"/p/a"}}, {600ms, "/p/a", {}}, {1100ms, "", {"/p/a"}}}},
      {"changes that never settle are still reported after 2 s",
       {{0ms, "/p/log", {}},
        {400ms, "/p/log", {}},
        {800ms, "/p/log", {}},
        {1200ms, "/p/log", {}},
        {1600ms, "/p/aux", {}},
        {1999ms, "/p/log", {}},
        {2000ms, "", {"/p/log", "/p/aux"}},
        {2100ms, "/p/log", {}},
        {2600ms, "", {"/p/log"}}}},
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    // A fresh debouncer for each case, so no batch carries over from the one before.
    ChangeDebouncer debouncer(500ms, 2000ms);
    const Clock::time_point start{};
    EXPECT_FALSE(debouncer.deadline().has_value());
    for (const auto& step : test_case.steps) {
      SCOPED_TRACE(std::chrono::duration_cast<std::chrono::milliseconds>(step.at).count());
      // Adding comes before taking, so a step with a change also checks that the change does not
      // make the batch due at that same moment.
      if (!step.change.empty()) debouncer.add(step.change, start + step.at);
      const auto due = debouncer.take_due(start + step.at);
      // An empty `due` in the table stands for no batch at all, not for a batch without paths.
      if (step.due.empty()) {
        EXPECT_FALSE(due.has_value());
      } else {
        // Must stop the test on failure, since the next line dereferences the batch.
        ASSERT_TRUE(due.has_value());
        EXPECT_EQ(*due, step.due);
        EXPECT_FALSE(debouncer.deadline().has_value()) << "taking a batch empties the debouncer";
      }
    }
  }
}

// After the second change the quiet period would end at 1800 + 500 = 2300 ms, but the first change
// caps the batch at 2000 ms. Repeating the same path moves the quiet end, not the cap.
TEST(FolderWatcherDebounce, DeadlineIsTheEarlierOfQuietAndLongest) {
  ChangeDebouncer debouncer(500ms, 2000ms);
  const Clock::time_point start{};
  debouncer.add("/p/a", start);
  EXPECT_EQ(debouncer.deadline(), start + 500ms);
  debouncer.add("/p/a", start + 1800ms);
  EXPECT_EQ(debouncer.deadline(), start + 2000ms);
}

TEST(FolderWatcherPaths, JoiningAndContainment) {
  struct JoinCase {
    std::string folder, name, joined;
  };
  // The root folder already ends in a separator, so joining it with "etc" must not give "//etc".
  for (const auto& [folder, name, joined] :
       std::vector<JoinCase>{{"/p", "a.tex", "/p/a.tex"},
                             {"/", "etc", "/etc"},
                             {"/p/q", ".lumeno", "/p/q/.lumeno"}}) {
    SCOPED_TRACE(folder + " + " + name);
    EXPECT_EQ(platform::path_in_folder(folder, name), joined);
  }

  struct BelowCase {
    std::string path, folder;
    bool below;
  };
  // Containment goes by whole path components: "/a/bc" begins with the text "/a/b" but is its
  // sibling. The root needs its own case, because "/x" has no further separator after "/".
  for (const auto& [path, folder, below] : std::vector<BelowCase>{{"/a/b", "/a/b", true},
                                                                  {"/a/b/c", "/a/b", true},
                                                                  {"/a/bc", "/a/b", false},
                                                                  {"/a/bc/d", "/a/b", false},
                                                                  {"/a", "/a/b", false},
                                                                  {"/x", "/", true}}) {
    SCOPED_TRACE(path + " in " + folder);
    EXPECT_EQ(is_same_or_below(path, folder), below);
  }
}

TEST(FolderWatcherPaths, RenamingAFolderMovesOnlyItsOwnSubtree) {
  WatchTable table;
  table.set(1, "/p");
  table.set(2, "/p/ch");
  table.set(3, "/p/ch/fig");
  table.set(4, "/p/chapters");  // shares the prefix, is not inside

  // Only the leading "/p/ch" is replaced, so entry 3 keeps its "/fig" tail.
  table.move_subtree("/p/ch", "/p/old/ch");
  EXPECT_EQ(*table.folder_of(1), "/p");
  EXPECT_EQ(*table.folder_of(2), "/p/old/ch");
  EXPECT_EQ(*table.folder_of(3), "/p/old/ch/fig");
  EXPECT_EQ(*table.folder_of(4), "/p/chapters");

  // The source may be a path held by the table itself.
  table.move_subtree(*table.folder_of(2), "/p/ch2");
  // Entry 3 is the telling one: if the source path changed along with entry 2 midway through the
  // move, entry 3 would no longer match it and would keep its old path.
  EXPECT_EQ(*table.folder_of(3), "/p/ch2/fig");

  auto taken = table.take_subtree("/p/ch2");
  // Sorted first, so the test does not depend on the order in which the numbers are handed back.
  std::sort(taken.begin(), taken.end());
  EXPECT_EQ(taken, (std::vector<int>{2, 3}));
  // Taking a subtree also removes it from the table, and a number no longer held gives a null
  // pointer.
  EXPECT_EQ(table.folder_of(2), nullptr);
  EXPECT_EQ(*table.folder_of(4), "/p/chapters");
  EXPECT_EQ(table.size(), 2u);
}

// ENOSPC normally reads as a full disk, which would mislead here, as inotify also uses it when no
// more watches may be added. Other codes keep the system's text.
TEST(FolderWatcherPaths, RunningOutOfWatchesNamesTheLimit) {
  EXPECT_EQ(watch_error_text(ENOSPC),
            "The system's limit on watched folders is reached; raise "
            "fs.inotify.max_user_watches (os error 28)");
  EXPECT_EQ(watch_error_text(ENOENT), "No such file or directory (os error 2)");
}

TEST(FolderWatcherPaths, RootIsAbsoluteWithoutTrailingSeparators) {
  // Relative paths are expected below the current folder, read at run time so the test passes
  // wherever it is started.
  const std::string here = std::filesystem::current_path().native();
  struct RootCase {
    std::string given, root;
  };
  // Stripping trailing separators must leave "/" itself intact, and ".." stays as given instead of
  // being folded away.
  for (const auto& [given, root] : std::vector<RootCase>{{"/home/u/paper", "/home/u/paper"},
                                                         {"/home/u/paper//", "/home/u/paper"},
                                                         {"/", "/"},
                                                         {"paper", here + "/paper"},
                                                         {"/a/../b", "/a/../b"}}) {
    SCOPED_TRACE(given);
    EXPECT_EQ(watch_root(given), root);
  }
}

}  // namespace
}  // namespace lumeno::watcher
