// Requests and notifications over pipes held by the test: the test reads what
// the client writes and plays the server's replies into the real router.

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "commands/lsp/byte_reader.h"
#include "commands/lsp/lsp_framing.h"
#include "commands/lsp/lsp_outbox.h"
#include "commands/lsp/lsp_requests.h"
#include "commands/lsp/lsp_router.h"
#include "commands/lsp/lsp_server.h"
#include "lsp/lsp_test_support.h"
#include "support/recording_sinks.h"

namespace lumeno::lsp {
namespace {

using namespace std::chrono_literals;
using lsp_test::kPatience;

// Close-on-exec keeps the ends out of any program started meanwhile; a stray copy of a write end
// would keep the reader from seeing the end of the stream. The first descriptor is the read end.
platform::Pipe make_pipe() {
  int ends[2];
  EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  return platform::Pipe{platform::UniqueFd(ends[0]), platform::UniqueFd(ends[1])};
}

// Reads that give up after kPatience, so a message the client failed to send
// fails the test instead of hanging it.
ByteSource patient_source(const platform::UniqueFd& stream) {
  // The descriptor is captured by reference and must outlive the source. The fixture declares
  // server_input_ before sent_, so the reader is destroyed first.
  return [&stream](std::span<char> into) -> std::expected<std::size_t, std::string> {
    pollfd entry{stream.get(), POLLIN, 0};
    // One means that the pipe has data or was closed at the other end. A time out gives 0 and a
    // failed poll -1; both count as nothing arrived.
    if (::poll(&entry, 1, static_cast<int>(kPatience.count())) != 1) {
      return std::unexpected(std::string("nothing arrived"));
    }
    // Zero bytes mean the client has closed its end, and are passed on as the end of input.
    const ssize_t count = ::read(stream.get(), into.data(), into.size());
    if (count < 0) return std::unexpected(std::string("read failed"));
    return static_cast<std::size_t>(count);
  };
}

// No process is involved: one pipe carries the client's frames to the test, the other carries the
// test's replies to the router running on its own thread. Tests read with next_sent and answer
// with reply, and the id in the answer decides which request gets it.
class LspRequestsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto to_server = make_pipe();
    auto from_server = make_pipe();
    server_input_ = std::move(to_server.read_end);
    server_output_ = std::move(from_server.write_end);
    // The outbox owns the write end from here on and gives up on a stalled write after 400 ms.
    auto outbox = LspOutbox::open(std::move(to_server.write_end), 400ms);
    ASSERT_TRUE(outbox) << outbox.error();
    *state().texlab_stdin->lock() = *outbox;
    // The router thread is detached and cannot be joined, so this promise is how TearDown learns
    // that it has finished.
    std::promise<void> ended;
    router_ended_ = ended.get_future();
    // The handle is passed by reference because a thread copies its arguments otherwise. The
    // router must therefore end before app_ is destroyed.
    std::thread(route_texlab_messages, std::move(from_server.read_end), state().pending_requests,
                std::ref(app_.handle), std::move(ended))
        .detach();
    // One reader serves the whole test: its buffer may already hold the start of the next frame,
    // which a fresh reader would lose.
    sent_ = std::make_unique<BufferedByteReader>(patient_source(server_input_));
  }

  void TearDown() override {
    // Closing the server's end gives the router an end of input, and that lets it return. The wait
    // keeps the fixture alive until then.
    server_output_.reset();
    EXPECT_EQ(router_ended_.wait_for(kPatience), std::future_status::ready);
    // Taking the outbox out of its slot first means the lock on the slot is released before close
    // runs. The slot is empty already after a test that stopped the client.
    if (auto input = std::exchange(*state().texlab_stdin->lock(), nullptr)) input->close();
  }

  LspState& state() { return app_.states.lsp; }

  Json next_sent() {
    auto message = read_lsp_message(*sent_);
    // A missing message is recorded as a failure and a null value returned, so the test runs on to
    // its other checks.
    EXPECT_TRUE(message) << "the client sent nothing";
    return message.value_or(Json());
  }

  // Writes bytes as they are, while reply puts a message into a frame first.
  void play(const std::string& frame) { ASSERT_TRUE(platform::test::write_all(server_output_, frame)); }
  void reply(const Json& message) { play(frame_lsp_message(message)); }

  std::size_t waiting_requests() {
    // The router and the requests change the table from other threads.
    std::lock_guard lock(state().pending_requests->mutex);
    return state().pending_requests->replies.size();
  }

  std::future<std::expected<Json, std::string>> request_async(
      std::string method, Json params = Json::object(), std::chrono::milliseconds limit = kPatience) {
    // Method, params and limit are captured by copy because the arguments are gone once this
    // function returns. The future waits for its thread when destroyed, which the time limit of
    // the request keeps short.
    return std::async(std::launch::async, [this, method, params, limit] {
      return lsp_request(state(), method, params, limit);
    });
  }

  testing::TestApp app_;
  platform::UniqueFd server_input_;
  platform::UniqueFd server_output_;
  std::unique_ptr<BufferedByteReader> sent_;
  std::future<void> router_ended_;
};

// The failed second request uses up id 2 although nothing is written for it, so the third goes out
// with id 3.
TEST_F(LspRequestsTest, IdsCountUpAcrossFailures) {
  auto first = request_async("first", Json{{"x", 1}});
  EXPECT_EQ(next_sent(),
            (Json{{"id", 1}, {"jsonrpc", "2.0"}, {"method", "first"}, {"params", {{"x", 1}}}}));
  reply(Json{{"id", 1}, {"jsonrpc", "2.0"}, {"result", "one"}});
  EXPECT_EQ(first.get(), Json("one"));

  // Emptying the slot makes the client look as if no server ran, while the copy held here keeps
  // the pipe open so that it can be put back.
  auto kept = std::exchange(*state().texlab_stdin->lock(), nullptr);
  // Can be called on this thread, as it fails before there is any reply to wait for.
  EXPECT_EQ(lsp_request(state(), "second", nullptr, kPatience),
            std::unexpected(std::string("LSP not running")));
  // The failed request must not leave its entry behind, since no reply would ever remove it.
  EXPECT_EQ(waiting_requests(), 0u);
  *state().texlab_stdin->lock() = kept;

  auto third = request_async("third", nullptr);
  EXPECT_EQ(next_sent(), (Json{{"id", 3}, {"jsonrpc", "2.0"}, {"method", "third"}, {"params", nullptr}}));
  reply(Json{{"id", 3}, {"result", 3}});
  EXPECT_EQ(third.get(), Json(3));
}

// Three threads send at once, so the order of arrival is open. Each reply carries the method name
// of its request as the result, and a mix-up of ids would show as a wrong letter.
TEST_F(LspRequestsTest, RepliesFindTheirRequestsInAnyOrder) {
  std::vector<std::future<std::expected<Json, std::string>>> requests;
  for (const char* method : {"a", "b", "c"}) requests.push_back(request_async(method));
  std::vector<Json> sent;
  for (int i = 0; i < 3; ++i) sent.push_back(next_sent());
  // Answers the message that arrived last first.
  for (auto message = sent.rbegin(); message != sent.rend(); ++message) {
    reply(Json{{"id", (*message)["id"]}, {"result", (*message)["method"]}});
  }
  EXPECT_EQ(requests[0].get(), Json("a"));
  EXPECT_EQ(requests[1].get(), Json("b"));
  EXPECT_EQ(requests[2].get(), Json("c"));
  EXPECT_EQ(waiting_requests(), 0u);
}

// A request that is answered with an error still succeeds, with the error wrapped under
// "__lsp_error". It is the presence of the member that counts, so a null error is wrapped too. A
// missing result and a null result both give null.
TEST_F(LspRequestsTest, ReplyValues) {
  struct Case {
    const char* name;
    Json members;  // of the reply, besides its id
    Json value;
  };
  const std::vector<Case> cases = {
      {"result", Json{{"result", {{"items", Json::array()}}}}, Json{{"items", Json::array()}}},
      {"error wins over result", Json{{"error", {{"code", -32601}}}, {"result", 5}},
       Json{{"__lsp_error", {{"code", -32601}}}}},
      {"null error is an error", Json{{"error", nullptr}}, Json{{"__lsp_error", nullptr}}},
      {"neither", Json::object(), Json()},
      {"null result", Json{{"result", nullptr}}, Json()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto request = request_async("m");
    Json answer = c.members;
    // The id is taken from the message just read, as it goes up by one with each case.
    answer["id"] = next_sent()["id"];
    reply(answer);
    EXPECT_EQ(request.get(), c.value);
  }
}

// The waiting request has id 1, and each odd message differs from a proper reply in one respect:
// the id as the text "1", as the fraction 1.0, negative, unknown as 101, paired with a method as
// in a request from the server, or an array in place of an object. Accepting any of them would
// hand the request a value other than "real".
TEST_F(LspRequestsTest, RepliesTheClientMustIgnore) {
  auto request = request_async("m");
  const Json id = next_sent()["id"];
  const auto number = id.get<std::uint64_t>();
  for (const Json& odd : {
           Json{{"id", std::to_string(number)}, {"result", "string id"}},
           Json{{"id", static_cast<double>(number)}, {"result", "fraction"}},
           Json{{"id", -1}, {"result", "negative"}},
           Json{{"id", id}, {"method", "workspace/configuration"}, {"params", Json::object()}},
           Json{{"id", number + 100}, {"result", "nobody waits"}},
           Json::array({id, "real?"}),
       }) {
    reply(odd);
  }
  // Also shows that the router is still reading after all the odd messages.
  reply(Json{{"id", id}, {"result", "real"}});
  EXPECT_EQ(request.get(), Json("real"));
}

// The router reads in order, so once the second request has its value, the late reply before it
// has been handled without harm.
TEST_F(LspRequestsTest, TimeOutRemovesTheRequestAndItsLateReplyIsDropped) {
  auto late = request_async("late", Json::object(), 100ms);
  const Json late_id = next_sent()["id"];
  EXPECT_EQ(late.get(), std::unexpected(std::string("LSP request timed out")));
  EXPECT_EQ(waiting_requests(), 0u);

  auto next = request_async("next");
  const Json next_id = next_sent()["id"];
  reply(Json{{"id", late_id}, {"result", "too late"}});
  reply(Json{{"id", next_id}, {"result", "in time"}});
  EXPECT_EQ(next.get(), Json("in time"));
}

TEST_F(LspRequestsTest, ClearingTheTableClosesTheWaitingChannel) {
  auto request = request_async("m");
  // Returns once the frame has been written. The entry must be in the table by then, or clearing
  // it below would have no effect on this request.
  next_sent();
  {
    // The scope gives the lock back before the result is awaited.
    std::lock_guard lock(state().pending_requests->mutex);
    state().pending_requests->replies.clear();
  }
  EXPECT_EQ(request.get(), std::unexpected(std::string("LSP request channel closed")));
}

// A notification has no id, which is how the server knows that no answer is expected. Null params
// are written out and not left away.
TEST_F(LspRequestsTest, NotificationsCarryTheirParamsEvenWhenNull) {
  ASSERT_TRUE(lsp_notify(state(), "initialized", Json::object()));
  ASSERT_TRUE(lsp_notify(state(), "exit", nullptr));
  EXPECT_EQ(next_sent().dump(), R"({"jsonrpc":"2.0","method":"initialized","params":{}})");
  EXPECT_EQ(next_sent().dump(), R"({"jsonrpc":"2.0","method":"exit","params":null})");
}

TEST_F(LspRequestsTest, StopSaysShutdownThenExitToAReadyServer) {
  *state().initialized.lock() = true;
  // Runs on another thread because the stop waits for the reply to shutdown, which this test has
  // to send.
  auto stopping = std::async(std::launch::async, [this] { return lsp_stop(state()); });
  const Json shutdown = next_sent();
  EXPECT_EQ(shutdown.dump(), R"({"id":1,"jsonrpc":"2.0","method":"shutdown","params":null})");
  reply(Json{{"id", 1}, {"result", nullptr}});
  // Comes after the reply in the conversation: the stop says exit once shutdown is answered.
  EXPECT_EQ(next_sent().dump(), R"({"jsonrpc":"2.0","method":"exit","params":null})");
  EXPECT_TRUE(stopping.get());
  EXPECT_FALSE(*state().initialized.lock());
  EXPECT_EQ(*state().texlab_stdin->lock(), nullptr);
}

// A place fixes the position of a frame before its content is ready. The four places are taken in
// order here and used in another.
TEST_F(LspRequestsTest, FramesGoOutInTheOrderTheirPlacesWereTaken) {
  std::vector<OutboxPlace> places;
  for (int i = 0; i < 4; ++i) {
    auto place = reserve_input_place(state());
    ASSERT_TRUE(place) << place.error();
    places.push_back(std::move(*place));
  }
  // The second place is given up; the others are sent last first.
  { auto dropped = std::move(places[1]); }
  std::vector<std::future<std::expected<void, std::string>>> sends;
  for (const int i : {3, 2, 0}) {
    // Each send gets a thread because it may have to wait for the places before it. The threads
    // move different elements out of the vector, which must not grow or shrink meanwhile.
    sends.push_back(std::async(std::launch::async, [&places, i] {
      return lsp_notify_at(std::move(places[i]), "n" + std::to_string(i), nullptr);
    }));
  }
  EXPECT_EQ(next_sent()["method"], "n0");
  EXPECT_EQ(next_sent()["method"], "n2");
  EXPECT_EQ(next_sent()["method"], "n3");
  for (auto& send : sends) EXPECT_TRUE(send.get());
}

TEST_F(LspRequestsTest, ServerThatStopsReadingCostsABoundedWait) {
  const std::string stalled = "Failed to write to LSP stdin: the server stopped reading its input";
  const auto started = std::chrono::steady_clock::now();
  // One mebibyte is more than a Linux pipe takes by default and nobody reads the other end, so the
  // write stalls partway through the frame.
  EXPECT_EQ(lsp_notify(state(), "big", Json{{"text", std::string(1 << 20, 'x')}}),
            std::unexpected(stalled));
  // The 400 ms given to the outbox in SetUp bound the wait, well before the patience of the tests.
  EXPECT_LT(std::chrono::steady_clock::now() - started, kPatience);
  // The stream holds part of a frame now: nothing after it is written.
  EXPECT_EQ(lsp_request(state(), "m", nullptr, kPatience), std::unexpected(stalled));
  EXPECT_EQ(waiting_requests(), 0u);
}

TEST_F(LspRequestsTest, WriteToAnEndedServerFails) {
  // This closes the only read end, and writing to a pipe without a reader fails with error 32 on
  // Linux.
  server_input_.reset();
  EXPECT_EQ(lsp_notify(state(), "n", nullptr),
            std::unexpected(std::string("Failed to write to LSP stdin: Broken pipe (os error 32)")));
}

// An absent member gives None while a null one gives Some(Null). Strings appear in quotes with
// their escapes, and arrays and objects are spelled out with their elements. A message that is not
// an object has no members, so both lookups give None.
TEST(LspRequestsTrace, MembersInTheirDebugForm) {
  struct Case {
    Json message;
    const char* id;
    const char* method;
  };
  const std::vector<Case> cases = {
      {Json{{"id", 3}, {"result", nullptr}}, "Some(Number(3))", "None"},
      {Json{{"method", "textDocument/publishDiagnostics"}},
       "None", R"(Some(String("textDocument/publishDiagnostics")))"},
      {Json{{"id", "a\"b\\"}, {"method", nullptr}}, R"(Some(String("a\"b\\")))", "Some(Null)"},
      {Json{{"id", -2}, {"method", true}}, "Some(Number(-2))", "Some(Bool(true))"},
      {Json{{"id", Json::array({1, "x"})}, {"method", Json{{"k", false}}}},
       R"(Some(Array [Number(1), String("x")]))", R"(Some(Object {"k": Bool(false)}))"},
      {Json::array({1}), "None", "None"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message.dump());
    EXPECT_EQ(trace_form(c.message, "id"), c.id);
    EXPECT_EQ(trace_form(c.message, "method"), c.method);
  }
}

}  // namespace
}  // namespace lumeno::lsp
