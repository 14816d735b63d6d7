// The end of a run: whatever still runs when the window goes, the work is
// ended (or left behind) within the limit.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "commands/compile/compile_latex.h"
#include "commands/files/files_commands.h"
#include "commands/lsp/download_texlab.h"
#include "commands/lsp/lsp_server.h"
#include "commands/texlive/install_texlive.h"
#include "commands/texlive/stop_install.h"
#include "support/service_standin.h"
#include "lib/command_dispatcher.h"
#include "lib/run_end.h"
#include "platform/replace_file.h"
#include "lsp/lsp_test_support.h"
#include "support/recording_sinks.h"
#include "toolchain/compile_test_support.h"

namespace lumeno {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using compile::test::MessageLog;
using compile::test::ScratchFolder;
using compile::test::wait_until;

// The pid a stand-in script wrote, once it has.
pid_t pid_in(const std::filesystem::path& file) {
  // The script creates the file before the number is in it, so a failed read is tried again until
  // a pid can be parsed. If none turns up, the expectation fails and the 0 returned is turned down
  // by process_exists.
  pid_t pid = 0;
  EXPECT_TRUE(wait_until([&] {
    std::ifstream in(file);
    return static_cast<bool>(in >> pid);
  }));
  return pid;
}

// Signal 0 checks for the process without disturbing it. The test for a positive pid matters
// because kill with 0 addresses the caller's own process group and would succeed. A child that has
// ended but was not yet reaped still counts as existing.
bool process_exists(pid_t pid) { return pid > 0 && ::kill(pid, 0) == 0; }

TEST(RunEnd, WhateverRunsTheWorkEndsWithinTheLimit) {
  ScratchFolder folder("run-end");
  const std::string trickle(4000, 'x');
  testing::ServiceStandin service(
      {{"/tl/install-tl-unx.tar.gz", {{"status", 200}, {"body", trickle}, {"trickle", true}}},
       {"/repos/latex-lsp/texlab/releases/latest",
        {{"status", 200}, {"body", trickle}, {"trickle", true}}}});
  const auto tlmgr_pid = folder.path() / "tlmgr.pid";
  folder.write_script("bin/pdflatex",
                      "echo \"! LaTeX Error: File \\`lumenodemo.sty' not found.\"\nexit 1\n");
  // exec replaces the shell but keeps its pid, so the number written is that of the sleeping
  // process itself. Without it, the shell could be gone while its sleep went on.
  folder.write_script("bin/tlmgr", "echo $$ > '" + tlmgr_pid.string() + "'\nexec sleep 600\n");
  folder.write("project/main.tex", "\\documentclass{article}\n");
  const auto fifo = folder.path() / "pipe";
  // Opening a named pipe for reading blocks until someone opens it for writing, which makes a task
  // that cannot be interrupted by asking it to stop.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  lsp_test::TempDir lsp_dir;
  lsp_test::FakeServer server(lsp_dir, {"shutdown=silent", "exit=ignore"});

  struct Case {
    const char* name;
    // Starts the work and waits until it is under way.
    std::function<void(testing::TestApp&, std::shared_ptr<MessageLog>)> start;
    bool ends = true;  // whether every task ends, or one is left blocked
    bool fetches = false;  // whether the work is under way once the service was asked
  };
  const std::vector<Case> cases = {
      {"nothing", [](auto&, auto) {}},
      {"installation downloading",
       [&](testing::TestApp& app, std::shared_ptr<MessageLog> channel) {
         ASSERT_TRUE(install_texlive(channel, app.states.install, app.handle));
       },
       true, true},
      {"compile waiting on the package manager",
       [&](testing::TestApp& app, std::shared_ptr<MessageLog> channel) {
         ASSERT_TRUE(compile_latex((folder.path() / "project").string(), "main.tex", "pdflatex",
                                   (folder.path() / "bin").string(), app.states.compile, channel,
                                   app.handle));
         // Waiting for the pid proves that the package manager is running before the end is timed.
         ASSERT_TRUE(process_exists(pid_in(tlmgr_pid)));
       }},
      {"language server that ignores shutdown",
       [&](testing::TestApp& app, std::shared_ptr<MessageLog>) {
         ASSERT_TRUE(lsp_start_texlab(lsp_dir.path().string(), server.program(), std::nullopt,
                                      app.handle, app.states.lsp));
       }},
      {"texlab download from a trickling server",
       [&](testing::TestApp& app, std::shared_ptr<MessageLog> channel) {
         // The channel is captured by value because this function's parameter is gone once it
         // returns, while the task may still be running. The app outlives the call and is held by
         // reference.
         app.tasks.spawn([&app, channel] { (void)download_texlab(app.handle, channel); });
       },
       true, true},
      {"task blocked in open() of a named pipe",
       [&](testing::TestApp& app, std::shared_ptr<MessageLog>) {
         app.tasks.spawn([&] {
           // No writer opens the pipe until the measurement is over, so this call is still blocked
           // when the work is ended. That is why the row expects false.
           const int fd = ::open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
           if (fd >= 0) ::close(fd);
         });
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A pid left by an earlier case would satisfy the wait at once, and would be taken below for a
    // process of this case.
    std::filesystem::remove(tlmgr_pid);
    // Starts from the real environment and then points the home, configuration and temporary
    // folders into the scratch folder and the downloads at the local service. This has to be done
    // before the app is built from it.
    platform::Environment environment = platform::Environment::current();
    environment.set("HOME", folder.text());
    environment.set("XDG_CONFIG_HOME", (folder.path() / "config").string());
    environment.set("TMPDIR", folder.text());
    environment.set("LUMENO_TEXLIVE_REPOSITORY", service.base_url() + "/tl");
    environment.set("LUMENO_RELEASE_API_URL", service.base_url());
    testing::TestApp app(environment);
    auto channel = std::make_shared<MessageLog>();
    // One service serves all the cases and its list of requests keeps growing, so a new request
    // shows as a count above this one.
    const auto requests_before = service.requests().size();
    c.start(app, channel);
    if (c.fetches) {
      ASSERT_TRUE(wait_until([&] { return service.requests().size() > requests_before; }));
    }

    // The clock starts after the work is known to be under way, so slow starts do not count
    // against the two seconds.
    const auto started = Clock::now();
    EXPECT_EQ(end_running_work(app.handle), c.ends);
    EXPECT_LT(Clock::now() - started, 2s);
    // The file was removed at the start of the case, so it exists here only if this case ran the
    // package manager.
    if (std::filesystem::exists(tlmgr_pid)) {
      EXPECT_FALSE(process_exists(pid_in(tlmgr_pid))) << "the package manager was left running";
    }
    // The name is a plain character pointer; making one side a std::string compares the texts
    // instead of the addresses. An installation that is cut off must still report its end, as a
    // failure without a path.
    if (c.name == std::string("installation downloading")) {
      const auto final_message = channel->wait_for_final(5s);
      ASSERT_TRUE(final_message);
      EXPECT_EQ(final_message->dump(), R"({"success":false,"texlive_path":null,"type":"Finished"})");
    }
    if (!c.ends) {
      // Lets the blocked task go, so that the pool can be torn down.
      const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      // Opening the write end lets the waiting reader's open return. O_NONBLOCK makes this open
      // fail with -1 when no reader is waiting, instead of blocking the test in its turn.
      if (writer >= 0) ::close(writer);
    }
  }
}

// A save the page asked for just before its window closed is finished, however
// long it takes past the limit: cut off, it would leave the old text on disk.
TEST(RunEnd, ASaveUnderWayIsFinished) {
  ScratchFolder folder("run-end-save");
  folder.write("project/main.tex", "Old text.\n");
  const std::string file = (folder.path() / "project" / "main.tex").string();
  // 64 << 20 is 67,108,864 bytes, enough to keep the save busy while the loop below looks for its
  // temporary copy.
  const std::string text(64 << 20, 'x');
  testing::TestApp app;
  const CommandTable table(files_command_rows());
  CommandDispatcher dispatcher(table, app.tasks, app.handle);
  testing::AnswerBook book;
  dispatcher.invoke(CallRequest("write_file", Json{{"path", file}, {"content", text}},
                                book.responder("save")));
  // Under way once its temporary copy is there.
  ASSERT_TRUE(wait_until([&] {
    for (const auto& entry : std::filesystem::directory_iterator(folder.path() / "project")) {
      if (platform::is_replacement_temporary(entry.path().filename().string())) return true;
    }
    return false;
  }));

  // With a limit of zero any wait for the save is already past the limit, yet the result must be
  // true: the save was waited for, not left behind.
  EXPECT_TRUE(end_running_work(app.handle, 0ms));
  // The old text is 10 bytes long, so the size tells whether the new content has replaced it.
  EXPECT_EQ(std::filesystem::file_size(file), text.size());
}

// A stop while the installer is still being downloaded ends the download,
// and the run starts nothing afterwards.
TEST(RunEnd, StopInstallDuringTheDownloadEndsTheRun) {
  ScratchFolder folder("stop-install");
  testing::ServiceStandin service({{"/tl/install-tl-unx.tar.gz",
                                    {{"status", 200}, {"body", std::string(4000, 'x')},
                                     {"trickle", true}}}});
  platform::Environment environment = platform::Environment::current();
  environment.set("HOME", folder.text());
  environment.set("TMPDIR", folder.text());
  environment.set("LUMENO_TEXLIVE_REPOSITORY", service.base_url() + "/tl");
  testing::TestApp app(environment);
  auto channel = std::make_shared<MessageLog>();
  ASSERT_TRUE(install_texlive(channel, app.states.install, app.handle));
  // The stop has to arrive during the download, so the test first waits until the service has seen
  // the request.
  ASSERT_TRUE(wait_until([&] { return !service.requests().empty(); }));
  ASSERT_TRUE(stop_install(app.states.install));
  const auto final_message = channel->wait_for_final(3s);
  ASSERT_TRUE(final_message) << "the download went on after the stop";
  EXPECT_EQ(final_message->dump(), R"({"success":false,"texlive_path":null,"type":"Finished"})");
  // Counted after the final message, so a retry or a further download made before the run ended
  // would show as a second request.
  EXPECT_EQ(service.requests().size(), 1u) << "nothing more is fetched";
}

}  // namespace
}  // namespace lumeno
