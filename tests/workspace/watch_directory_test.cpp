// The watch_directory command: one watcher for the application, replaced by
// each call, reporting "file-changed" events.

#include <filesystem>
#include <stdexcept>

#include <gtest/gtest.h>

#include "lib/command_dispatcher.h"
#include "platform/test_helpers.h"
#include "watcher/on_watch_events.h"
#include "watcher/watch_directory.h"
#include "watcher/watcher_commands.h"
#include "workspace/watch_test_helpers.h"

namespace lumeno {
namespace {

namespace fs = std::filesystem;
using platform::test::TempDir;
using watch_test::write_in_pieces;

// Gives each test two folders and an application with its own watcher slot and event log. The
// second folder serves as the replacement target.
class WatchDirectory : public ::testing::Test {
 protected:
  std::string in_project(const std::string& relative) const {
    return project_.path().native() + "/" + relative;
  }
  std::string in_other(const std::string& relative) const {
    return other_.path().native() + "/" + relative;
  }
  // The added slash keeps a sibling with a longer name from matching: /tmp/ab/x is not under
  // /tmp/a.
  bool under(const std::string& path, const TempDir& folder) const {
    return path.starts_with(folder.path().native() + "/");
  }

  TempDir project_;
  TempDir other_;
  // After the folders, so the watcher stops before they are removed.
  watch_test::WatchApp app_;
  // A shorthand for the log inside app_, so it has to be declared after it.
  watch_test::BatchLog& log_ = app_.events.log;
};

TEST_F(WatchDirectory, NestedWriteIsReportedOnceWithItsFullPath) {
  fs::create_directories(project_.path() / "a/b/c");
  ASSERT_TRUE(watch_directory(project_.path().native(), app_.handle));
  // Creating and writing in pieces makes several kernel events for one file.
  write_in_pieces(in_project("a/b/c/main.tex"));
  ASSERT_TRUE(log_.wait_for(in_project("a/b/c/main.tex")));
  const auto events = app_.events.events();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events[0].name, "file-changed");
  // The payload must hold this one path and nothing else, so the several kernel events for the
  // file have been merged into a single entry.
  EXPECT_EQ(events[0].payload_json, R"({"paths":[")" + in_project("a/b/c/main.tex") + R"("]})");
}

TEST_F(WatchDirectory, ChangesInsideTheLumenoFolderAreReported) {
  fs::create_directories(project_.path() / ".lumeno");
  ASSERT_TRUE(watch_directory(project_.path().native(), app_.handle));
  // The build folder appears only after watching has begun, so the watcher has to pick up new
  // folders and report files written inside them.
  fs::create_directories(project_.path() / ".lumeno/build");
  write_in_pieces(in_project(".lumeno/build/main.log"));
  write_in_pieces(in_project(".lumeno/config.json"));
  EXPECT_TRUE(log_.wait_for_all({in_project(".lumeno/build"), in_project(".lumeno/build/main.log"),
                                 in_project(".lumeno/config.json")}))
      << ::testing::PrintToString(log_.batches());
}

TEST_F(WatchDirectory, AReplacedWatcherGoesSilent) {
  ASSERT_TRUE(watch_directory(project_.path().native(), app_.handle));
  ASSERT_TRUE(watch_directory(other_.path().native(), app_.handle));
  write_in_pieces(in_project("after-replacement.tex"));
  // Written second: by the time its batch is in, one from the old watcher
  // would have come as well.
  write_in_pieces(in_other("marker"));
  ASSERT_TRUE(log_.wait_for(in_other("marker")));
  EXPECT_FALSE(log_.any_path([&](const std::string& path) { return under(path, project_); }))
      << ::testing::PrintToString(log_.batches());

  // Watching the same folder again leaves one watcher: each change once.
  ASSERT_TRUE(watch_directory(other_.path().native(), app_.handle));
  write_in_pieces(in_other("once.tex"));
  ASSERT_TRUE(log_.wait_for(in_other("once.tex")));
  // A second marker gives a duplicate report of once.tex time to arrive. If the previous watcher
  // were still running, the count below would be 2.
  write_in_pieces(in_other("second-marker"));
  ASSERT_TRUE(log_.wait_for(in_other("second-marker")));
  const auto paths = log_.all_paths();
  EXPECT_EQ(std::count(paths.begin(), paths.end(), in_other("once.tex")), 1)
      << ::testing::PrintToString(log_.batches());
}

// A failed call does not fall back to the watcher that was running before it; the slot ends up
// empty.
TEST_F(WatchDirectory, FailuresLeaveNothingWatched) {
  const auto file = project_.write("main.tex", "x");
  struct FailureCase {
    std::string path;
    std::string message;
  };
  const std::vector<FailureCase> cases = {
      {in_project("missing"), "Failed to watch path: No such file or directory (os error 2)"},
      {file.native() + "/below-a-file", "Failed to watch path: Not a directory (os error 20)"},
      {"", "Failed to watch path: No such file or directory (os error 2)"},
  };
  for (const auto& [path, message] : cases) {
    SCOPED_TRACE(path);
    // Starts a working watcher for each case, so the empty slot afterwards is the effect of the
    // failing call and not of the case before it.
    ASSERT_TRUE(watch_directory(project_.path().native(), app_.handle));
    const auto result = watch_directory(path, app_.handle);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), message);
    // An empty slot means the earlier watcher's thread is joined: it cannot
    // report anything any more.
    EXPECT_FALSE(app_.watching());
  }
}

TEST_F(WatchDirectory, PoisonedLockIsReported) {
  // An exception that leaves the callback while the lock is held marks the lock as poisoned. The
  // next watch_directory call must then return an error, not throw or go on.
  EXPECT_THROW((void)app_.states.watcher.watcher.with_lock(
                   [](auto&) -> int { throw std::runtime_error("failed while holding it"); }),
               std::runtime_error);
  const auto result = watch_directory(project_.path().native(), app_.handle);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "poisoned lock: another task failed inside");
}

TEST_F(WatchDirectory, RowReadsThePathAndSuppliesTheApplication) {
  const CommandTable table(watcher_command_rows());
  testing::AnswerBook book;
  // A pool of its own, declared after the book: its end waits for the tasks
  // that are still answering into the book.
  TaskPool tasks;
  CommandDispatcher dispatcher(table, tasks, app_.handle);
  dispatcher.invoke(CallRequest("watch_directory", Json{{"path", project_.path().native()}},
                                book.responder("watch")));
  const auto answer = book.wait_for("watch");
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->resolved) << answer->text;
  // The command has no value to return, so success is answered with JSON null.
  EXPECT_EQ(answer->text, "null");
  EXPECT_TRUE(app_.watching());

  // The missing argument is refused without touching the slot, so the watcher from the first call
  // survives. A path that is present but cannot be watched would have emptied it.
  dispatcher.invoke(CallRequest("watch_directory", Json::object(), book.responder("no path")));
  const auto refused = book.wait_for("no path");
  ASSERT_TRUE(refused);
  EXPECT_FALSE(refused->resolved);
  EXPECT_NE(refused->text.find("path"), std::string::npos) << refused->text;
  EXPECT_TRUE(app_.watching()) << "a refused call leaves the watcher alone";
}

// Calls the handler directly with made-up batches, so no real watcher is involved and the /p paths
// need not exist.
TEST_F(WatchDirectory, EachBatchBecomesOneEventAndFailuresNone) {
  struct BatchCase {
    std::string name;
    std::expected<std::vector<std::string>, std::string> batch;
    std::vector<std::string> events;  // payloads
  };
  // A name is dropped only when it has both the leading dot and the eight-character part before
  // .tmp. .notes.tmp lacks the second and main.tex.0123abcd.tmp the first, so both are still
  // reported.
  const std::vector<BatchCase> cases = {
      {"order kept, nothing filtered",
       std::vector<std::string>{"/p/b.tex", "/p/.lumeno/build/main.log", "/p/a.tex"},
       {R"({"paths":["/p/b.tex","/p/.lumeno/build/main.log","/p/a.tex"]})"}},
      {"a name that is not UTF-8",
       std::vector<std::string>{"/p/caf\xE9.tex"},
       {"{\"paths\":[\"/p/caf\xEF\xBF\xBD.tex\"]}"}},
      {"a failure instead of a batch is dropped", std::unexpected(std::string("read failed")), {}},
      // A save writes a hidden temporary and renames it over the file: only
      // the file is the page's business.
      {"the temporaries of saves are left out",
       std::vector<std::string>{"/p/.main.tex.0123abcd.tmp", "/p/main.tex",
                                "/p/.notes.tmp", "/p/main.tex.0123abcd.tmp"},
       {R"({"paths":["/p/main.tex","/p/.notes.tmp","/p/main.tex.0123abcd.tmp"]})"}},
      {"a batch of temporaries alone sends nothing",
       std::vector<std::string>{"/p/.main.tex.0123abcd.tmp"}, {}},
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    // A new application for each case keeps events from earlier cases out of the comparison.
    watch_test::WatchApp app;
    watcher::on_watch_events(app.handle, test_case.batch);
    std::vector<std::string> payloads;
    for (const auto& event : app.events.events()) {
      EXPECT_EQ(event.name, "file-changed");
      payloads.push_back(event.payload_json);
    }
    // Also checks the number of events: an empty expected list means that nothing was sent, not an
    // event with no paths.
    EXPECT_EQ(payloads, test_case.events);
  }
}

}  // namespace
}  // namespace lumeno
