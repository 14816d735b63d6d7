// Starting, routing and stopping, against the scripted fake server.

#include <unistd.h>

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

#include "commands/lsp/lsp_documents.h"
#include "commands/lsp/lsp_requests.h"
#include "commands/lsp/lsp_server.h"
#include "lsp/lsp_test_support.h"
#include "support/recording_sinks.h"

namespace lumeno::lsp {
namespace {

using namespace std::chrono_literals;
using lsp_test::FakeServer;
using lsp_test::kPatience;
using lsp_test::server_process;

// Tests use limits_ for steps that must succeed and quick_ where the server will not answer, so
// that an expected time out does not hold up the run.
class LspServerTest : public ::testing::Test {
 protected:
  // Ends whatever a test leaves running; with no server left this is a stop that does nothing.
  void TearDown() override { EXPECT_TRUE(lsp_stop(state(), quick_)); }

  LspState& state() { return app_.states.lsp; }

  // Starts the fake server in the temporary folder with no TeX Live path. Without limits of its
  // own a call gets the patient ones.
  std::expected<void, std::string> start(const FakeServer& server,
                                         std::optional<LspLimits> limits = std::nullopt) {
    return lsp_start_texlab(dir_.path().string(), server.program(), std::nullopt, app_.handle,
                            state(), limits.value_or(limits_));
  }

  // True from the end of a completed handshake until the server is stopped or replaced.
  bool ready() { return *state().initialized.lock(); }

  lsp_test::TempDir dir_;
  testing::TestApp app_{platform::Environment::current()};
  LspLimits limits_ = lsp_test::patient_limits();
  LspLimits quick_ = lsp_test::short_limits();
};

TEST_F(LspServerTest, StartSendsInitializeForTheProjectThenInitialized) {
  FakeServer server(dir_, {});
  ASSERT_EQ(start(server), (std::expected<void, std::string>()));
  EXPECT_TRUE(ready());
  // The start returns when the notification is written, which may be before the server has read
  // and logged it.
  ASSERT_TRUE(server.wait_for_method("initialized"));
  const auto frames = server.frames();
  // Exactly two: nothing else may be sent before the front end asks for something.
  ASSERT_EQ(frames.size(), 2u);
  const Json formats = Json::array({"plaintext", "markdown"});
  // The whole message is compared, so a capability added to the client or dropped from it fails
  // here.
  EXPECT_EQ(frames[0],
            (Json{{"id", 1},
                  {"jsonrpc", "2.0"},
                  {"method", "initialize"},
                  {"params",
                   {{"capabilities",
                     {{"textDocument",
                       {{"completion",
                         {{"completionItem",
                           {{"documentationFormat", formats}, {"snippetSupport", false}}}}},
                        {"definition", Json::object()},
                        {"formatting", Json::object()},
                        {"hover", {{"contentFormat", formats}}},
                        {"publishDiagnostics", {{"relatedInformation", true}}},
                        {"synchronization", {{"didSave", true}}}}}}},
                    {"processId", ::getpid()},
                    {"rootUri", "file://" + dir_.path().string()}}}}));
  // Carries an empty object as its params and no id.
  EXPECT_EQ(frames[1], (Json{{"jsonrpc", "2.0"}, {"method", "initialized"}, {"params", Json::object()}}));
}

// The folder is put in front of the PATH held in the program's own environment object. Without
// such a folder the server simply inherits the PATH of the test process, which is why "/ignored"
// has no effect. From ":/usr/bin::/bin:" the three empty entries are dropped, since an empty entry
// in PATH stands for the current folder.
TEST_F(LspServerTest, TexLivePathGoesInFrontOfPath) {
  struct Case {
    const char* name;
    std::optional<std::string> own_path;  // in the program's environment
    std::optional<std::string> texlive_path;
    std::string server_path;
  };
  const std::string inherited = platform::Environment::current().get("PATH").value_or("(unset)");
  const std::vector<Case> cases = {
      {"prepended", "/usr/bin:/bin", "/opt/texlive/2024/bin/x86_64-linux",
       "/opt/texlive/2024/bin/x86_64-linux:/usr/bin:/bin"},
      {"no PATH of our own", std::nullopt, "/tl/bin", "/tl/bin"},
      {"empty entries of our own left out", ":/usr/bin::/bin:", "/tl/bin", "/tl/bin:/usr/bin:/bin"},
      {"none given", "/ignored", std::nullopt, inherited},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Begins without a PATH, so the case with none tests a variable that is unset and not one that
    // is empty.
    platform::Environment environment;
    if (c.own_path) environment.set("PATH", *c.own_path);
    testing::TestApp app(environment);
    FakeServer server(dir_, {});
    ASSERT_TRUE(lsp_start_texlab(dir_.path().string(), server.program(), c.texlive_path,
                                 app.handle, app.states.lsp, limits_));
    EXPECT_EQ(server.header("PATH"), c.server_path);
    // Each case has an app of its own, which TearDown does not know about, so its server is
    // stopped here.
    EXPECT_TRUE(lsp_stop(app.states.lsp, limits_));
  }
}

// The program cannot be started, and the error of the system is passed on with its number. The
// flag, the input slot and the process slot must all look as if no start had been tried.
TEST_F(LspServerTest, MissingProgramLeavesNoServer) {
  const auto started = lsp_start_texlab(dir_.path().string(), (dir_.path() / "absent").string(),
                                        std::nullopt, app_.handle, state(), limits_);
  EXPECT_EQ(started, std::unexpected(std::string(
                         "Failed to start texlab: No such file or directory (os error 2)")));
  EXPECT_FALSE(ready());
  EXPECT_EQ(*state().texlab_stdin->lock(), nullptr);
  EXPECT_EQ(server_process(state()), nullptr);
}

TEST_F(LspServerTest, UnansweredInitializeLeavesAHalfStartedServerThatStopEnds) {
  FakeServer server(dir_, {"initialize=silent"});
  // The quick limits apply, as the reply to initialize never comes.
  EXPECT_EQ(start(server, quick_), std::unexpected(std::string("LSP request timed out")));
  EXPECT_FALSE(ready());
  const auto process = server_process(state());
  ASSERT_NE(process, nullptr) << "the server keeps running until the next start or stop";
  // Makes sure the message is in the log before the stop ends the server; the comparison of
  // methods below depends on it.
  ASSERT_TRUE(server.wait_for_method("initialize"));

  EXPECT_TRUE(lsp_stop(state(), limits_));
  EXPECT_EQ(server_process(state()), nullptr);
  // The process handle was kept from before the stop, so it can still tell that the process has
  // ended.
  EXPECT_TRUE(process->wait_for(0ms).value_or(std::nullopt).has_value());
  EXPECT_EQ(server.methods(), std::vector<std::string>{"initialize"})
      << "no shutdown or exit for a server that never became ready";
}

// An error reply reaches the caller as an ordinary value under "__lsp_error", so the start sees an
// answered request and carries on.
TEST_F(LspServerTest, ErrorReplyToInitializeStillCompletesTheStart) {
  FakeServer server(dir_, {"initialize=error"});
  EXPECT_TRUE(start(server));
  EXPECT_TRUE(ready());
}

// The ids run on: initialize takes 1, the hover 2 and the new server's initialize 3, while the
// initialized notification takes none.
TEST_F(LspServerTest, RestartEndsTheOldServerAndKeepsCountingIds) {
  FakeServer old_server(dir_, {"textDocument/hover=silent"});
  ASSERT_TRUE(start(old_server));
  const auto old_process = server_process(state());
  auto waiting = std::async(std::launch::async, [&] {
    return lsp_hover("file:///a.tex", 0, 0, state(), limits_);
  });
  // The hover must be on its way before the restart, or it could go to the new server.
  ASSERT_TRUE(old_server.wait_for_method("textDocument/hover"));

  FakeServer new_server(dir_, {});
  ASSERT_TRUE(start(new_server));
  // The restart gives up the calls that wait for the old server at once, instead of letting them
  // run into their time limit.
  EXPECT_EQ(waiting.get(), std::unexpected(std::string("LSP request channel closed")));
  EXPECT_TRUE(old_process->wait_for(0ms).value_or(std::nullopt).has_value());
  EXPECT_EQ(old_server.methods(),
            (std::vector<std::string>{"initialize", "initialized", "textDocument/hover"}))
      << "a replaced server gets neither shutdown nor exit";
  ASSERT_FALSE(new_server.frames().empty());
  EXPECT_EQ(new_server.frames()[0]["id"], 3) << "ids go on across servers";
}

TEST_F(LspServerTest, StopWhileInitializeWaitsLeavesNoServer) {
  FakeServer server(dir_, {"initialize=silent"});
  // The start blocks until initialize is answered, so it needs its own thread while this one calls
  // the stop.
  auto starting = std::async(std::launch::async, [&] {
    return start(server);
  });
  ASSERT_TRUE(server.wait_for_method("initialize"));
  const auto process = server_process(state());
  ASSERT_NE(process, nullptr);
  // The stop ends the waiting initialize by closing its channel, which is why the start reports a
  // closed channel and not a time out.
  EXPECT_TRUE(lsp_stop(state(), limits_));
  EXPECT_EQ(starting.get(), std::unexpected(std::string("LSP request channel closed")));
  EXPECT_TRUE(process->wait_for(0ms).value_or(std::nullopt).has_value());
  EXPECT_EQ(server_process(state()), nullptr);
  EXPECT_FALSE(ready());
}

// The start's first step and the stop queue for the server slot in that
// order (the lock serves strictly in turn); the stop then finds no server
// stored yet, so the start must end the one it starts itself.
TEST_F(LspServerTest, StopBeforeTheServerIsStoredLeavesNoServer) {
  FakeServer server(dir_, {});
  // Both futures are declared outside the block. If an assertion inside it fails, the lock is
  // released first, and only then do the futures wait for their threads.
  std::future<std::expected<void, std::string>> starting;
  std::future<std::expected<void, std::string>> stopping;
  {
    auto held = state().texlab_process.lock();
    starting = std::async(std::launch::async, [&] { return start(server); });
    // The count includes the holder, so 2 means that the start is waiting behind this test. The
    // stop is launched after that and raises it to 3, which fixes the order of the two.
    ASSERT_TRUE(lsp_test::eventually([&] { return state().texlab_process.queued() == 2; }));
    stopping = std::async(std::launch::async, [&] { return lsp_stop(state(), limits_); });
    ASSERT_TRUE(lsp_test::eventually([&] { return state().texlab_process.queued() == 3; }));
  }
  EXPECT_TRUE(stopping.get());
  // The start notices that it was overtaken and reports that no server is running, although its
  // program could be started.
  EXPECT_EQ(starting.get(), std::unexpected(std::string("LSP not running")));
  // The slot is empty either way, so the processes themselves are counted to find a server left
  // behind.
  EXPECT_EQ(server.running_processes(), 0);
  EXPECT_EQ(server_process(state()), nullptr);
  EXPECT_EQ(*state().texlab_stdin->lock(), nullptr);
  EXPECT_TRUE(server.frames().empty()) << "the cancelled server was never initialised";
}

// The second start takes the part that the stop has in the test before: it queues while the first
// has not stored its server yet. The later call wins, whichever program comes up faster.
TEST_F(LspServerTest, OverlappingStartsLeaveOneServer) {
  FakeServer first(dir_, {});
  FakeServer second(dir_, {});
  std::future<std::expected<void, std::string>> first_start;
  std::future<std::expected<void, std::string>> second_start;
  {
    auto held = state().texlab_process.lock();
    first_start = std::async(std::launch::async, [&] { return start(first); });
    ASSERT_TRUE(lsp_test::eventually([&] { return state().texlab_process.queued() == 2; }));
    second_start = std::async(std::launch::async, [&] { return start(second); });
    ASSERT_TRUE(lsp_test::eventually([&] { return state().texlab_process.queued() == 3; }));
  }
  // The overtaken start must fail and clear up after itself, without touching the server of the
  // second.
  EXPECT_EQ(first_start.get(), std::unexpected(std::string("LSP not running")));
  EXPECT_TRUE(second_start.get());
  EXPECT_TRUE(ready());
  EXPECT_EQ(first.running_processes(), 0);
  EXPECT_EQ(second.running_processes(), 1);
  // The stored process has to be the second server, not merely some process that is alive.
  EXPECT_EQ(server_process(state())->id(), second.pid());
}

TEST_F(LspServerTest, StopAsksAReadyServerToShutDownAndExit) {
  FakeServer server(dir_, {});
  ASSERT_TRUE(start(server));
  // Kept from before the stop, which empties the slot.
  const auto process = server_process(state());
  EXPECT_TRUE(lsp_stop(state(), limits_));
  EXPECT_FALSE(ready());
  EXPECT_TRUE(process->wait_for(0ms).value_or(std::nullopt).has_value());
  // The exit notification follows the reply to shutdown; the server may be
  // killed before it reads it, so only the shutdown is sure to be logged.
  const auto frames = server.frames();
  // Three are certain, initialize, initialized and shutdown; a fourth appears if the server got to
  // read the exit.
  ASSERT_GE(frames.size(), 3u);
  EXPECT_EQ(frames[2].dump(), R"({"id":2,"jsonrpc":"2.0","method":"shutdown","params":null})");
  EXPECT_EQ(server.running_processes(), 0);
}

// The next id is still 1, so no shutdown request was made for a server that does not exist.
TEST_F(LspServerTest, StopWithoutServerDoesNothing) {
  EXPECT_TRUE(lsp_stop(state(), limits_));
  EXPECT_EQ(*state().next_request_id.lock(), 1u);
}

// The server neither answers shutdown nor leaves on exit. The stop has to end the process itself
// once its limits are used up, and it still reports success.
TEST_F(LspServerTest, StopEndsAServerThatIgnoresShutdownAndExit) {
  FakeServer server(dir_, {"shutdown=silent", "exit=ignore"});
  ASSERT_TRUE(start(server));
  const auto process = server_process(state());
  EXPECT_TRUE(lsp_stop(state(), quick_));
  EXPECT_TRUE(process->wait_for(0ms).value_or(std::nullopt).has_value());
  // Index 2 follows initialize and initialized. The shutdown was tried even though it went
  // unanswered.
  EXPECT_EQ(server.methods()[2], "shutdown");
  EXPECT_EQ(server.running_processes(), 0);
}

TEST_F(LspServerTest, ServerThatStopsReadingCannotHangCallsOrTheStop) {
  FakeServer server(dir_, {"initialized=stop-reading"});
  ASSERT_TRUE(start(server, lsp_test::short_limits(kPatience, 400ms)));
  // From this message on the server leaves its input alone, so the large frame below cannot be
  // drained.
  ASSERT_TRUE(server.wait_for_method("initialized"));
  const std::string stalled = "Failed to write to LSP stdin: the server stopped reading its input";
  // One mebibyte exceeds what a Linux pipe holds by default, so the frame gets stuck partway.
  EXPECT_EQ(lsp_did_change("file:///a.tex", 2, std::string(1 << 20, 'x'), state()),
            std::unexpected(stalled));
  // This frame would be small, but the stream already holds part of another, so the call fails
  // with the same error instead of waiting for a reply.
  EXPECT_EQ(lsp_completion("file:///a.tex", 0, 0, state(), limits_), std::unexpected(stalled));
  const auto process = server_process(state());
  const auto stop_began = std::chrono::steady_clock::now();
  EXPECT_TRUE(lsp_stop(state(), quick_));
  // The stop would like to say shutdown over the same blocked input, and must still finish in
  // bounded time.
  EXPECT_LT(std::chrono::steady_clock::now() - stop_began, kPatience);
  EXPECT_TRUE(process->wait_for(0ms).value_or(std::nullopt).has_value());
}

TEST_F(LspServerTest, ServerThatEndsMakesWritesFail) {
  FakeServer server(dir_, {"initialized=exit:0"});
  ASSERT_TRUE(start(server));
  // The end of the process is awaited first. A write before that could still fit into the pipe and
  // succeed.
  ASSERT_TRUE(server_process(state())->wait_for(kPatience).value_or(std::nullopt).has_value());
  EXPECT_EQ(lsp_did_save("file:///a.tex", state()),
            std::unexpected(std::string("Failed to write to LSP stdin: Broken pipe (os error 32)")));
}

TEST_F(LspServerTest, ErrorStreamThatIsNotUtf8KeepsBeingRead) {
  // 256 KiB fill the pipe several times over: had the copier stopped at the
  // first bad byte, the server would block on its error stream and never answer.
  FakeServer server(dir_, {"initialize=stderr-binary"});
  // Succeeds only if the reply to initialize gets through, which needs the error stream to be
  // drained.
  EXPECT_TRUE(start(server));
}

TEST_F(LspServerTest, BrokenFrameEndsTheRouterUntilTheNextStart) {
  // Each rule breaks the stream at the hover. The second round starts on top of the first one's
  // server and so also shows that a start replaces a router that has ended.
  for (const char* rule : {"textDocument/hover=garbage", "textDocument/hover=badbody"}) {
    SCOPED_TRACE(rule);
    FakeServer server(dir_, {rule});
    ASSERT_TRUE(start(server));
    // The waiting call is not told that the router has ended, so it runs into its time limit and
    // the short limits are used.
    EXPECT_EQ(lsp_hover("file:///a.tex", 0, 0, state(), quick_),
              std::unexpected(std::string("LSP request timed out")));
    EXPECT_EQ(lsp_definition("file:///a.tex", 0, 0, state(), quick_),
              std::unexpected(std::string("LSP request timed out")))
        << "replies are no longer read";
  }
  FakeServer repaired(dir_, {});
  // A new server comes with a new router, and a hover is answered again.
  ASSERT_TRUE(start(repaired));
  EXPECT_TRUE(lsp_hover("file:///a.tex", 0, 0, state(), limits_));
}

// Messages nested far deeper than any server's are skipped as they are read:
// none of them reaches a waiting call or the front end, and the server's
// later messages are still routed.
TEST_F(LspServerTest, MessagesNestedTooDeepAreSkipped) {
  FakeServer server(dir_, {"textDocument/completion=deep"});
  ASSERT_TRUE(start(server));
  // The reply is skipped and the call is not told, so it times out; the quick limits keep that
  // short.
  EXPECT_EQ(lsp_completion("file:///a.tex", 0, 0, state(), quick_),
            std::unexpected(std::string("LSP request timed out")));
  // An answer here shows that skipping the deep messages left the stream at the start of a frame.
  EXPECT_TRUE(lsp_hover("file:///a.tex", 0, 0, state(), limits_));
  EXPECT_TRUE(app_.events.events().empty());
}

TEST_F(LspServerTest, DiagnosticsReachTheFrontEnd) {
  FakeServer server(dir_, {"textDocument/didOpen=diagnostics"});
  ASSERT_TRUE(start(server));
  ASSERT_TRUE(lsp_did_open("file:///p/main.tex", "latex", 1, "x", state()));
  // The messages after the diagnostics must be ignored; a reply sent after
  // them proves they have been read.
  ASSERT_TRUE(lsp_hover("file:///p/main.tex", 0, 0, state(), limits_));
  const auto events = app_.events.events();
  // Exactly one event, although the server sends more messages after the diagnostics.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "lsp:diagnostics");
  // Both sides are parsed before they are compared, so spacing and the order of keys do not
  // matter.
  EXPECT_EQ(Json::parse(events[0].payload_json),
            Json::parse(R"({"diagnostics":[{"message":"fake problem","range":{"end":{"character":1,"line":0},"start":{"character":0,"line":0}}}],"uri":"file:///p/main.tex"})"));
}

}  // namespace
}  // namespace lumeno::lsp
