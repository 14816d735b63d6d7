// The inotify watcher on real folders: what it reports, what it keeps quiet
// about, and how it stops.

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "platform/test_helpers.h"
#include "platform/unique_fd.h"
#include "watcher/inotify_folder_watcher.h"
#include "watcher/inotify_tree.h"
#include "workspace/watch_test_helpers.h"

namespace lumeno::watcher {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::test::TempDir;
using watch_test::BatchLog;
using watch_test::write_in_pieces;

// A folder of its own watched into a log, and a second folder beside it
// that is not watched.
class WatchedTree {
 public:
  // Fails the test when the watch cannot start.
  void start(std::chrono::milliseconds debounce = 500ms) { start_at(root(), debounce); }
  void start_at(const std::string& path, std::chrono::milliseconds debounce = 500ms) {
    auto made = InotifyFolderWatcher::create(debounce, [this](auto batch) {
      if (batch) log.record(std::move(*batch));
    });
    ASSERT_TRUE(made) << made.error();
    watcher = std::move(*made);
    const auto watched = watcher->watch(path);
    ASSERT_TRUE(watched) << watched.error();
  }

  std::string root() const { return tree_.path().native(); }
  std::string at(const std::string& relative) const { return root() + "/" + relative; }
  std::string outside(const std::string& relative) const {
    return outside_.path().native() + "/" + relative;
  }

 private:
  TempDir tree_;
  TempDir outside_;

 public:
  // Declared after the folders so the watcher stops before they are removed.
  BatchLog log;
  std::unique_ptr<InotifyFolderWatcher> watcher;
};

// No batch may name one path twice.
void expect_each_path_once_per_batch(BatchLog& log) {
  for (const auto& batch : log.batches()) {
    std::vector<std::string> sorted = batch;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end())
        << "a path twice in one batch";
  }
}

// Whether `expected` occurs in `paths` in this order, other paths between.
bool in_order(const std::vector<std::string>& paths, const std::vector<std::string>& expected) {
  auto next = paths.begin();
  for (const auto& path : expected) {
    next = std::find(next, paths.end(), path);
    if (next == paths.end()) return false;
    ++next;
  }
  return true;
}

struct ChangeCase {
  std::string name;
  std::function<void(WatchedTree&)> prepare;  // before the watch starts
  std::function<void(WatchedTree&)> act;
  // Relative to the root; must be reported, in this order.
  std::vector<std::string> reported;
  // No reported path may contain one of these.
  std::vector<std::string> never_reported;
};

void run_change_case(const ChangeCase& test_case) {
  SCOPED_TRACE(test_case.name);
  WatchedTree watched;
  auto& log = watched.log;
  if (test_case.prepare) test_case.prepare(watched);
  watched.start();
  if (::testing::Test::HasFatalFailure()) return;
  test_case.act(watched);
  // The kernel queues events in order, so anything the action caused is read
  // no later than this last write and lands in its batch or an earlier one.
  write_in_pieces(watched.at("marker"));
  std::vector<std::string> expected;
  for (const auto& relative : test_case.reported) expected.push_back(watched.at(relative));
  ASSERT_TRUE(log.wait_for_all(expected)) << ::testing::PrintToString(log.batches());
  ASSERT_TRUE(log.wait_for(watched.at("marker")));
  EXPECT_TRUE(in_order(log.all_paths(), expected)) << ::testing::PrintToString(log.batches());
  for (const auto& word : test_case.never_reported) {
    EXPECT_FALSE(log.any_path([&](const std::string& path) {
      return path.find(word) != std::string::npos;
    })) << word << " in " << ::testing::PrintToString(log.batches());
  }
  expect_each_path_once_per_batch(log);
}

TEST(FolderWatcher, ReportsCreationChangeDeletionAndRenaming) {
  const auto make = [](const std::string& path) { write_in_pieces(path); };
  const std::vector<ChangeCase> cases = {
      {"a deleted file",
       [&](auto& f) { make(f.at("old.tex")); },
       [](auto& f) { fs::remove(f.at("old.tex")); },
       {"old.tex"},
       {}},
      {"a renamed file: old name, then new",
       [&](auto& f) { make(f.at("draft.tex")); },
       [](auto& f) { fs::rename(f.at("draft.tex"), f.at("final.tex")); },
       {"draft.tex", "final.tex"},
       {}},
      {"a folder deleted with its content: content, then folder",
       [&](auto& f) {
         fs::create_directories(f.at("figs/raw"));
         make(f.at("figs/raw/plot.pdf"));
       },
       [](auto& f) { fs::remove_all(f.at("figs")); },
       {"figs/raw/plot.pdf", "figs/raw", "figs"},
       {}},
      {"a renamed folder keeps being watched under its new name",
       [](auto& f) { fs::create_directories(f.at("ch/sec")); },
       [&](auto& f) {
         fs::rename(f.at("ch"), f.at("chapters"));
         make(f.at("chapters/sec/intro.tex"));
       },
       {"ch", "chapters", "chapters/sec/intro.tex"},
       {"ch/sec"}},
      {"a folder moved out is no longer watched",
       [](auto& f) { fs::create_directories(f.at("gone/deep")); },
       [&](auto& f) {
         fs::rename(f.at("gone"), f.outside("gone"));
         make(f.outside("gone/late.tex"));
         make(f.outside("gone/deep/later.tex"));
       },
       {"gone"},
       {"late.tex", "later.tex"}},
      {"a folder moved in is watched, what it held reported",
       [&](auto& f) {
         fs::create_directories(f.outside("incoming/sub"));
         make(f.outside("incoming/sub/ref.bib"));
       },
       [&](auto& f) {
         fs::rename(f.outside("incoming"), f.at("incoming"));
         make(f.at("incoming/sub/new.tex"));
       },
       {"incoming", "incoming/sub/ref.bib", "incoming/sub/new.tex"},
       {}},
      {"a link to a folder outside is not followed",
       [](auto& f) {
         fs::create_directories(f.outside("elsewhere"));
         fs::create_directory_symlink(f.outside("elsewhere"), f.at("link"));
       },
       [&](auto& f) { make(f.outside("elsewhere/secret.tex")); },
       {},
       {"secret.tex"}},
  };
  for (const auto& test_case : cases) run_change_case(test_case);
}

// The open folder itself goes away and comes back at its path: the folder now
// there is watched, and the one that left is not.
TEST(FolderWatcher, AFolderGoneAndBackIsWatchedAgain) {
  struct GoneCase {
    std::string name;
    std::function<void(WatchedTree&)> away;
    std::function<void(WatchedTree&)> back;
  };
  const std::vector<GoneCase> cases = {
      {"deleted, then made again",
       [](auto& f) { fs::remove_all(f.root()); },
       [](auto& f) { fs::create_directory(f.root()); }},
      {"moved out, then moved back",
       [](auto& f) { fs::rename(f.root(), f.outside("moved")); },
       [](auto& f) { fs::rename(f.outside("moved"), f.root()); }},
      {"moved out, then a copy of it moved in",
       [](auto& f) { fs::rename(f.root(), f.outside("moved")); },
       [](auto& f) {
         fs::copy(f.outside("moved"), f.outside("copy"), fs::copy_options::recursive);
         fs::rename(f.outside("copy"), f.root());
       }},
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    WatchedTree tree;
    fs::create_directory(tree.at("ch"));
    write_in_pieces(tree.at("ch/one.tex"));
    tree.start();
    if (::testing::Test::HasFatalFailure()) return;
    test_case.away(tree);
    ASSERT_TRUE(tree.log.wait_for(tree.root())) << ::testing::PrintToString(tree.log.batches());
    test_case.back(tree);
    fs::create_directories(tree.at("ch"));
    write_in_pieces(tree.at("ch/after.tex"));
    write_in_pieces(tree.at("top.tex"));
    EXPECT_TRUE(tree.log.wait_for_all({tree.at("ch/after.tex"), tree.at("top.tex")}))
        << ::testing::PrintToString(tree.log.batches());
    expect_each_path_once_per_batch(tree.log);
  }
}

TEST(FolderWatcher, AFolderMovedOutIsNotReportedUnderTheOldPath) {
  WatchedTree tree;
  fs::create_directory(tree.at("ch"));
  tree.start();
  fs::rename(tree.root(), tree.outside("moved"));
  ASSERT_TRUE(tree.log.wait_for(tree.root()));
  // Another folder takes the old place; the one moved out goes on changing.
  fs::create_directory(tree.root());
  write_in_pieces(tree.outside("moved/ch/stale.tex"));
  write_in_pieces(tree.at("fresh.tex"));
  ASSERT_TRUE(tree.log.wait_for(tree.at("fresh.tex"))) << ::testing::PrintToString(tree.log.batches());
  EXPECT_FALSE(tree.log.any_path([](const std::string& path) {
    return path.find("stale.tex") != std::string::npos;
  })) << ::testing::PrintToString(tree.log.batches());
}

TEST(FolderWatcher, FolderMadeAfterTheStartIsWatchedAtOnce) {
  WatchedTree tree;
  auto& log = tree.log;
  const auto at = [&](const std::string& relative) { return tree.at(relative); };
  tree.start();
  // Nothing waits between making the folders and writing into them: the file
  // may exist before the watcher has seen the folder at all.
  fs::create_directories(at("new/deeper"));
  write_in_pieces(at("new/deeper/quick.tex"));
  ASSERT_TRUE(log.wait_for_all({at("new"), at("new/deeper"), at("new/deeper/quick.tex")}))
      << ::testing::PrintToString(log.batches());

  // And the new folder stays watched for later changes.
  write_in_pieces(at("new/deeper/later.tex"));
  EXPECT_TRUE(log.wait_for(at("new/deeper/later.tex")));
  expect_each_path_once_per_batch(log);
}

// A chain of folders with long names below `base`, nested until their paths
// are longer than the system takes: made and removed one step at a time, each
// relative to the folder above it.
class FoldersNestedTooDeep {
 public:
  explicit FoldersNestedTooDeep(const std::string& base) {
    folders_.emplace_back(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (std::size_t length = base.size(); length <= PATH_MAX; length += kName.size() + 1) {
      if (::mkdirat(folders_.back().get(), kName.c_str(), 0700) != 0) break;
      folders_.emplace_back(::openat(folders_.back().get(), kName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      if (!folders_.back()) break;
    }
  }
  ~FoldersNestedTooDeep() {
    for (std::size_t level = folders_.size() - 1; level > 0; --level) {
      folders_.pop_back();
      ::unlinkat(folders_[level - 1].get(), kName.c_str(), AT_REMOVEDIR);
    }
  }
  FoldersNestedTooDeep(const FoldersNestedTooDeep&) = delete;
  FoldersNestedTooDeep& operator=(const FoldersNestedTooDeep&) = delete;

  bool made() const { return folders_.size() > 1 && folders_.back().valid(); }

 private:
  inline static const std::string kName = std::string(200, 'd');
  std::vector<platform::UniqueFd> folders_;
};

TEST(FolderWatcher, AFolderTooDeepToNameLeavesTheRestWatched) {
  WatchedTree tree;
  fs::create_directory(tree.at("deep"));
  const FoldersNestedTooDeep nested(tree.at("deep"));
  ASSERT_TRUE(nested.made());
  tree.start();
  write_in_pieces(tree.at("main.tex"));
  EXPECT_TRUE(tree.log.wait_for(tree.at("main.tex"))) << ::testing::PrintToString(tree.log.batches());
}

TEST(FolderWatcher, ASingleFileCanBeWatched) {
  WatchedTree tree;
  write_in_pieces(tree.at("main.tex"));
  tree.start_at(tree.at("main.tex"));
  write_in_pieces(tree.at("main.tex"));
  EXPECT_TRUE(tree.log.wait_for(tree.at("main.tex")));
}

TEST(FolderWatcher, DestroyingStopsAtOnceAndDropsTheGatheringBatch) {
  WatchedTree tree;
  // A debounce far longer than the limit below: a destructor that waited for
  // the gathering batch, or delivered it, would show.
  tree.start(60s);
  write_in_pieces(tree.at("pending.tex"));
  const auto begin = std::chrono::steady_clock::now();
  tree.watcher.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - begin, watch_test::kPatience);
  EXPECT_TRUE(tree.log.batches().empty());
}

TEST(FolderWatcher, FailingToWatchLeavesNoThreadBehind) {
  BatchLog log;
  auto made = InotifyFolderWatcher::create(500ms, [&](auto batch) {
    if (batch) log.record(std::move(*batch));
  });
  ASSERT_TRUE(made);
  const auto watched = (*made)->watch("/nonexistent-lumeno-folder/x");
  ASSERT_FALSE(watched);
  EXPECT_EQ(watched.error(), "No such file or directory (os error 2)");
  made->reset();  // must not wait for or join a thread that never started
}

TEST(FolderWatcher, QueueOverflowReportsTheRootAndWatchesWhatWasMissed) {
  std::ifstream limit_file("/proc/sys/fs/inotify/max_queued_events");
  long queue_limit = 0;
  if (!(limit_file >> queue_limit) || queue_limit > 100'000) {
    GTEST_SKIP() << "the inotify queue is too long to overflow quickly here";
  }
  TempDir tree;
  const std::string root = tree.path().native();
  auto opened = InotifyTree::open();
  ASSERT_TRUE(opened) << opened.error();
  InotifyTree inotify = std::move(*opened);
  ASSERT_TRUE(inotify.watch(root));

  // Nothing reads while these pile up, so the queue overflows; the folder made
  // last is one whose creation the watcher never hears of.
  for (long file = 0; file <= queue_limit; ++file) {
    std::ofstream(tree.path() / ("f" + std::to_string(file)));
  }
  fs::create_directory(tree.path() / "late");

  std::vector<std::string> changed;
  for (int read = 0; read < 10'000; ++read) {
    ASSERT_TRUE(inotify.read_changes(changed));
    if (!changed.empty() && changed.back() == root) break;
  }
  ASSERT_FALSE(changed.empty());
  EXPECT_EQ(changed.back(), root) << "the overflow is reported as a change of the root";

  write_in_pieces(tree.path() / "late/after.tex");
  pollfd readable{inotify.descriptor(), POLLIN, 0};
  ASSERT_EQ(::poll(&readable, 1, static_cast<int>(watch_test::kPatience.count())), 1);
  changed.clear();
  ASSERT_TRUE(inotify.read_changes(changed));
  EXPECT_NE(std::find(changed.begin(), changed.end(), root + "/late/after.tex"), changed.end());
}

}  // namespace
}  // namespace lumeno::watcher
