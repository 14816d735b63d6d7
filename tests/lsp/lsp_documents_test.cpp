// The document and feature commands: their messages, their empty results and
// how the bridge answers them.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "commands/lsp/lsp_commands.h"
#include "commands/lsp/lsp_documents.h"
#include "commands/lsp/lsp_server.h"
#include "lib/command_dispatcher.h"
#include "lsp/lsp_test_support.h"
#include "support/recording_sinks.h"

namespace lumeno::lsp {
namespace {

using lsp_test::FakeServer;

constexpr const char* kUri = "file:///p/main.tex";

// Gives each test its own app state, directory and answer book. TearDown also runs after tests
// that never started a server or have stopped it already, so lsp_stop has to succeed in those
// cases too.
class LspDocumentsTest : public ::testing::Test {
 protected:
  void TearDown() override { EXPECT_TRUE(lsp_stop(state(), lsp_test::short_limits())); }
  LspState& state() { return app_.states.lsp; }

  void start(const FakeServer& server) {
    ASSERT_TRUE(lsp_start_texlab(dir_.path().string(), server.program(), std::nullopt,
                                 app_.handle, state(), limits_));
  }

  // Members are destroyed in reverse order, so the book outlives app_, whose tasks are given
  // responders made from it.
  testing::AnswerBook book_;
  lsp_test::TempDir dir_;
  testing::TestApp app_{platform::Environment::current()};
  LspLimits limits_ = lsp_test::patient_limits();
};

TEST_F(LspDocumentsTest, BridgeAnswersEmptyResultsBeforeTheServerIsReady) {
  struct Case {
    const char* command;
    Json arguments;
    std::string answer;
  };
  // Without a server, each call still resolves, with a value of the shape its caller expects: an
  // empty list object for completion, an empty array for formatting and null for the others.
  const std::vector<Case> cases = {
      {"lsp_did_open", {{"uri", kUri}, {"languageId", "latex"}, {"version", 1}, {"text", "x"}}, "null"},
      {"lsp_did_change", {{"uri", kUri}, {"version", 2}, {"text", "y"}}, "null"},
      {"lsp_did_close", {{"uri", kUri}}, "null"},
      {"lsp_did_save", {{"uri", kUri}}, "null"},
      {"lsp_completion", {{"uri", kUri}, {"line", 0}, {"character", 1}},
       R"({"isIncomplete":false,"items":[]})"},
      {"lsp_hover", {{"uri", kUri}, {"line", 0}, {"character", 1}}, "null"},
      {"lsp_definition", {{"uri", kUri}, {"line", 0}, {"character", 1}}, "null"},
      {"lsp_formatting", {{"uri", kUri}, {"tabSize", 2}, {"insertSpaces", true}}, "[]"},
      {"lsp_stop", Json::object(), "null"},
  };
  const CommandTable table(lsp_command_rows());
  CommandDispatcher dispatcher(table, app_.tasks, app_.handle);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    // The command name is also the key of the answer in the book. That works because no command
    // appears twice in the cases.
    dispatcher.invoke(CallRequest(c.command, c.arguments, book_.responder(c.command)));
    const auto answer = book_.wait_for(c.command);
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->resolved) << answer->text;
    EXPECT_EQ(answer->text, c.answer);
  }
  // Request ids start at 1 and each request takes one, so an unchanged counter shows that
  // completion, hover, definition and formatting sent no request.
  EXPECT_EQ(*state().next_request_id.lock(), 1u) << "nothing was sent";
}

// Pins the names and their order, so a command added, removed or moved in the table needs the same
// change here.
TEST(LspDocumentsTable, TwelveCommands) {
  std::vector<std::string> names;
  for (const auto& row : lsp_command_rows()) names.emplace_back(row.name);
  EXPECT_EQ(names, (std::vector<std::string>{
                       "lsp_start", "lsp_stop", "lsp_did_open", "lsp_did_change", "lsp_did_close",
                       "lsp_did_save", "lsp_completion", "lsp_hover", "lsp_definition",
                       "lsp_formatting", "lsp_detect_texlab", "download_texlab"}));
}

TEST_F(LspDocumentsTest, BridgeRefusesNegativePositions) {
  const CommandTable table(lsp_command_rows());
  CommandDispatcher dispatcher(table, app_.tasks, app_.handle);
  // No server is running, and a valid completion call would resolve with the empty list. The
  // refusal must therefore come from reading the arguments, before the command itself runs.
  dispatcher.invoke(CallRequest("lsp_completion", Json{{"uri", kUri}, {"line", -1}, {"character", 0}},
                                book_.responder("negative")));
  const auto answer = book_.wait_for("negative");
  ASSERT_TRUE(answer);
  EXPECT_FALSE(answer->resolved);
  EXPECT_TRUE(answer->text.starts_with("Invalid argument `line` for command lsp_completion"))
      << answer->text;
}

TEST_F(LspDocumentsTest, EachCommandSendsItsMessage) {
  FakeServer server(dir_, {});
  start(server);
  struct Case {
    const char* name;
    std::function<std::expected<Json, std::string>()> call;
    std::string sent;  // method and params as the server read them
  };
  // Notifications return no value, while requests return Json. Turning success into a null Json
  // lets both kinds share one call type in the cases.
  const auto done = [](std::expected<void, std::string> sent) -> std::expected<Json, std::string> {
    if (!sent) return std::unexpected(sent.error());
    return Json();
  };
  // The order of the cases matters: starting the server used request id 1, so the four requests
  // get 2 to 5 in the order listed. Notifications carry no id and use none up. A request added or
  // moved here shifts the ids after it. The version of -1 shows that a negative version is sent on
  // unchanged.
  const std::vector<Case> cases = {
      {"open", [&] { return done(lsp_did_open(kUri, "latex", -1, "\\section{\xc3\xa9}", state())); },
       R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"languageId":"latex","text":"\\section{é}","uri":"file:///p/main.tex","version":-1}}})"},
      {"change", [&] { return done(lsp_did_change(kUri, 2, "", state())); },
       R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"contentChanges":[{"text":""}],"textDocument":{"uri":"file:///p/main.tex","version":2}}})"},
      {"save", [&] { return done(lsp_did_save(kUri, state())); },
       R"({"jsonrpc":"2.0","method":"textDocument/didSave","params":{"textDocument":{"uri":"file:///p/main.tex"}}})"},
      {"close", [&] { return done(lsp_did_close(kUri, state())); },
       R"({"jsonrpc":"2.0","method":"textDocument/didClose","params":{"textDocument":{"uri":"file:///p/main.tex"}}})"},
      {"completion", [&] { return lsp_completion(kUri, 3, 4, state(), limits_); },
       R"({"id":2,"jsonrpc":"2.0","method":"textDocument/completion","params":{"position":{"character":4,"line":3},"textDocument":{"uri":"file:///p/main.tex"}}})"},
      {"hover", [&] { return lsp_hover(kUri, 5, 6, state(), limits_); },
       R"({"id":3,"jsonrpc":"2.0","method":"textDocument/hover","params":{"position":{"character":6,"line":5},"textDocument":{"uri":"file:///p/main.tex"}}})"},
      {"definition", [&] { return lsp_definition(kUri, 7, 8, state(), limits_); },
       R"({"id":4,"jsonrpc":"2.0","method":"textDocument/definition","params":{"position":{"character":8,"line":7},"textDocument":{"uri":"file:///p/main.tex"}}})"},
      {"formatting", [&] { return lsp_formatting(kUri, 4, false, state(), limits_); },
       R"({"id":5,"jsonrpc":"2.0","method":"textDocument/formatting","params":{"options":{"insertSpaces":false,"tabSize":4},"textDocument":{"uri":"file:///p/main.tex"}}})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Json sent = Json::parse(c.sent);
    auto answer = c.call();
    ASSERT_TRUE(answer) << answer.error();
    if (sent.contains("id")) {
      // The fake server answers with what it received.
      EXPECT_EQ(*answer, (Json{{"method", sent["method"]}, {"params", sent["params"]}}));
    } else {
      EXPECT_EQ(*answer, Json());
    }
    // A notification returns without waiting for the server, so its frame may not have been read
    // yet and has to be polled for. Looking at the last frame is enough, since the next case
    // starts only after this one has been seen.
    ASSERT_TRUE(lsp_test::eventually([&] { return server.frames().back() == sent; }))
        << server.lines().back();
  }
}

// An error reply does not reach the caller as an error: it gives the same empty value as a call
// made with no server running.
TEST_F(LspDocumentsTest, ErrorRepliesGiveTheEmptyResult) {
  FakeServer server(dir_, {"textDocument/completion=error", "textDocument/hover=error",
                           "textDocument/definition=error", "textDocument/formatting=error"});
  start(server);
  EXPECT_EQ(lsp_completion(kUri, 0, 0, state(), limits_),
            (Json{{"isIncomplete", false}, {"items", Json::array()}}));
  EXPECT_EQ(lsp_hover(kUri, 0, 0, state(), limits_), Json());
  EXPECT_EQ(lsp_definition(kUri, 0, 0, state(), limits_), Json());
  EXPECT_EQ(lsp_formatting(kUri, 2, true, state(), limits_), Json::array());
}

// A null result counts as a real answer and is not replaced by the empty value. Completion
// therefore gives null here, but an empty list object after an error reply.
TEST_F(LspDocumentsTest, NullResultIsPassedOn) {
  FakeServer server(dir_, {"textDocument/completion=null", "textDocument/formatting=bare"});
  start(server);
  EXPECT_EQ(lsp_completion(kUri, 0, 0, state(), limits_), Json());
  EXPECT_EQ(lsp_formatting(kUri, 2, true, state(), limits_), Json());
}

TEST_F(LspDocumentsTest, UnansweredRequestTimesOut) {
  FakeServer server(dir_, {"textDocument/completion=late:2000"});
  start(server);
  // The short limits apply to this call alone; the start above had the patient ones. Unlike an
  // error reply, a timeout is returned as an error.
  EXPECT_EQ(lsp_completion(kUri, 0, 0, state(), lsp_test::short_limits()),
            std::unexpected(std::string("LSP request timed out")));
}

TEST_F(LspDocumentsTest, HeldReplyComesAfterTheNextOne) {
  FakeServer server(dir_, {"textDocument/hover=hold"});
  start(server);
  // lsp_hover blocks until its reply comes, and that reply is held back until another request is
  // answered, so it needs a thread of its own.
  auto hover = std::async(std::launch::async,
                          [&] { return lsp_hover(kUri, 0, 0, state(), limits_); });
  // Makes sure that hover is the earlier request. Without this wait, definition could be sent
  // first and the replies would not come out of order.
  ASSERT_TRUE(server.wait_for_method("textDocument/hover"));
  const auto definition = lsp_definition(kUri, 1, 1, state(), limits_);
  ASSERT_TRUE(definition);
  // The fake server puts the method it received in its answer, so this shows that a reply goes to
  // the caller with the matching id and not to the one that has waited longest.
  EXPECT_EQ((*definition)["method"], "textDocument/definition");
  const auto held = hover.get();
  ASSERT_TRUE(held);
  EXPECT_EQ((*held)["method"], "textDocument/hover");
}

TEST_F(LspDocumentsTest, AfterStopCallsGetTheEmptyResult) {
  FakeServer server(dir_, {});
  start(server);
  ASSERT_TRUE(lsp_stop(state(), limits_));
  // A change after the stop is dropped and still reported as success, so the page need not know
  // whether a server is running.
  EXPECT_TRUE(lsp_did_change(kUri, 3, "z", state()));
  EXPECT_EQ(lsp_formatting(kUri, 2, true, state(), limits_), Json::array());
  // The empty results alone would not show that nothing was sent, so the server's own record is
  // checked as well.
  for (const auto& method : server.methods()) {
    EXPECT_NE(method, "textDocument/didChange");
    EXPECT_NE(method, "textDocument/formatting");
  }
}

TEST_F(LspDocumentsTest, ChangesArriveInTheOrderOfTheCalls) {
  FakeServer server(dir_, {});
  start(server);
  for (int version = 1; version <= 20; ++version) {
    // Large texts, so that a write needs several turns of the pipe.
    ASSERT_TRUE(lsp_did_change(kUri, version, std::string(100'000, 'a'), state()));
  }
  // Changes get no reply, so the test cannot wait for them directly. The server reads its input in
  // order, so once it has answered this hover it has read all 20 changes before it.
  ASSERT_TRUE(lsp_hover(kUri, 0, 0, state(), limits_));
  int expected = 1;
  for (const auto& frame : server.frames()) {
    // A frame without a method reads as an empty string here and is skipped like the other
    // messages.
    if (frame.value("method", "") != "textDocument/didChange") continue;
    EXPECT_EQ(frame["params"]["textDocument"]["version"], expected++);
  }
  // The counter goes up once per change: from 1, twenty frames bring it to 21. A lost or doubled
  // change shows here, a swapped one in the comparison above.
  EXPECT_EQ(expected, 21);
}

}  // namespace
}  // namespace lumeno::lsp
