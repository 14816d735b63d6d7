// The road of a call: matching the name, reading inputs in order, answering.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <latch>
#include <mutex>
#include <thread>
#include <stdexcept>

#include "commands/lsp/lsp_state.h"
#include "lib/command_dispatcher.h"
#include "support/dispatcher_test.h"

namespace lumeno {
namespace {

using testing::DispatcherTest;

struct Record {
  std::string name;
  std::optional<std::string> note;
  std::vector<std::string> tags;
};

// The JSON library finds this function by argument-dependent lookup when a Record is turned into
// RecordJson, so it must stay in the same namespace as Record.
void to_json(RecordJson& json, const Record& record) {
  json = RecordJson{{"name", record.name}, {"note", record.note}, {"tags", record.tags}};
}

TEST_F(DispatcherTest, OnlyTheExactNameStartsACommand) {
  // Counted in the body, which can run on another thread than the test, hence atomic.
  std::atomic<int> runs = 0;
  const CommandTable table({make_command(
      "open_settings",
      [&](AppHandle&) -> std::expected<void, std::string> {
        ++runs;
        return {};
      },
      App{})});
  CommandDispatcher dispatcher(table, app_.tasks, app_.handle);

  // Near misses of the registered name: other case, a space before or after, one letter short, one
  // letter too many, and no name at all.
  for (const std::string name : {"Open_settings", "open_settings ", " open_settings",
                                 "open_setting", "open_settingss", "", "OPEN_SETTINGS"}) {
    SCOPED_TRACE("[" + name + "]");
    // The name is also the key in the answer book; the names in the list all differ, so each wait
    // finds the answer to its own call.
    CallRequest request(name, Json::object(), book_.responder(name));
    // For an unknown name the dispatcher returns false and leaves the request open. This must be
    // checked before the reject below, where the test takes the shell's part and gives the answer
    // itself.
    EXPECT_FALSE(dispatcher.dispatch_command(request));
    EXPECT_FALSE(request.answered()) << "an unknown call is left for the shell to answer";
    request.reject(command_not_found_message(name));
    const auto answer = book_.wait_for(name);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->text, "Command " + name + " not found");
  }
  EXPECT_EQ(runs, 0);

  // The exact name does run the body, which shows that the zero above comes from the names and not
  // from a command that cannot start. A body without a value answers null.
  const auto answer = call(dispatcher, "open_settings", Json::object());
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->resolved);
  EXPECT_EQ(answer->text, "null");
  EXPECT_EQ(runs, 1);
}

TEST_F(DispatcherTest, InputsAreReadInOrderAndTheFirstFailureStopsTheCall) {
  std::atomic<int> runs = 0;
  // Inputs of every kind that can be missing or of the wrong type.
  const CommandTable table({make_command(
      "ordered_inputs",
      [&](std::string, std::uint32_t, std::uint32_t, std::string,
          std::optional<std::string>) -> std::expected<void, std::string> {
        ++runs;
        return {};
      },
      Arg<std::string>{"texFile"}, Arg<std::uint32_t>{"line"}, Arg<std::uint32_t>{"column"},
      Arg<std::string>{"pdfPath"}, Arg<std::optional<std::string>>{"texlivePath"})});
  CommandDispatcher dispatcher(table, app_.tasks, app_.handle);

  struct Case {
    std::string arguments;
    std::string message;  // empty: the body runs
  };
  // Inputs are read in the order of the Arg list, whatever the order of the keys. In the second
  // row `line` is -1, `column` is a string and `pdfPath` is missing, yet only `line` is reported.
  // The third row shows that `pdf_path` does not stand in for `pdfPath`, and the last that a
  // missing optional is no failure.
  const std::vector<Case> cases = {
      {R"({"line":1,"column":1})", "Invalid argument `texFile` for command ordered_inputs: the key is missing"},
      {R"({"texFile":"a.tex","line":-1,"column":"x"})", "Invalid argument `line` for command ordered_inputs: expected an unsigned 32-bit integer, found the number -1"},
      {R"({"texFile":"a.tex","line":1,"column":1,"pdf_path":"a.pdf"})", "Invalid argument `pdfPath` for command ordered_inputs: the key is missing"},
      {R"({"texFile":"a.tex","line":1,"column":1,"pdfPath":"a.pdf","texlivePath":false})", "Invalid argument `texlivePath` for command ordered_inputs: expected a string or null, found false"},
      {R"({"texFile":"a.tex","line":1,"column":1,"pdfPath":"a.pdf"})", ""},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.arguments);
    const auto answer = call(dispatcher, "ordered_inputs", Json::parse(each.arguments));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->resolved, each.message.empty());
    // A resolved call has the text "null", so it is mapped to the empty message that marks such a
    // row.
    EXPECT_EQ(answer->resolved ? "" : answer->text, each.message);
  }
  // Only the last row reaches the body; a failed input must end the call before it.
  EXPECT_EQ(runs, 1);
}

TEST_F(DispatcherTest, ABytesPayloadFailsTheFirstArgumentButNotACommandWithoutArguments) {
  const CommandTable table({
      make_command("takes_a_path",
                   [](std::string) -> std::expected<void, std::string> { return {}; },
                   Arg<std::string>{"path"}),
      make_command("takes_nothing", []() -> std::expected<bool, std::string> { return true; }),
      make_command("takes_the_app",
                   [](AppHandle&) -> std::expected<bool, std::string> { return true; }, App{}),
  });
  CommandDispatcher dispatcher(table, app_.tasks, app_.handle);
  const auto bytes = BytesPayload{{1, 2, 3}};

  auto answer = call(dispatcher, "takes_a_path", bytes);
  ASSERT_TRUE(answer);
  EXPECT_FALSE(answer->resolved);
  EXPECT_EQ(answer->text,
            "Invalid argument `path` for command takes_a_path: the call carried a bytes payload "
            "instead of an arguments object");
  // Neither command reads an argument, so neither looks at the payload: raw bytes and a JSON null,
  // which is no object either, must both go through.
  for (const std::string name : {"takes_nothing", "takes_the_app"}) {
    for (const CallPayload& payload : {CallPayload(bytes), CallPayload(Json())}) {
      answer = call(dispatcher, name, payload);
      ASSERT_TRUE(answer);
      EXPECT_TRUE(answer->resolved) << name << ": " << answer->text;
    }
  }
}

TEST_F(DispatcherTest, ResultsAreCompactJsonAndFailuresTheBodysOwnText) {
  const CommandTable table({
      make_command("get_record",
                   []() -> std::expected<Record, std::string> {
                     return Record{"zeta", std::nullopt, {"b", "a"}};
                   }),
      make_command("get_bytes",
                   []() -> std::expected<std::vector<std::uint8_t>, std::string> {
                     // Bytes are answered as a JSON array of numbers, not as a string.
                     return std::vector<std::uint8_t>{0, 37, 255};
                   }),
      make_command("get_nothing",
                   []() -> std::expected<std::optional<std::string>, std::string> {
                     // An empty optional is a successful result, so the call resolves with null
                     // instead of being rejected.
                     return std::nullopt;
                   }),
      make_command("failing_body",
                   []() -> std::expected<void, std::string> {
                     // An error the body returns reaches the page word for word, without the
                     // command's name in front.
                     return std::unexpected(std::string("Failed to read /x: No such file"));
                   }),
      make_command("bad_utf8_result",
                   []() -> std::expected<std::string, std::string> { return std::string("a\xff"); }),
      make_command("throwing_body",
                   []() -> std::expected<void, std::string> {
                     // An exception must not escape the task: it becomes a rejection that names
                     // the command and adds the exception's own text. A result that cannot be
                     // written as JSON is rejected too, but with the library's message alone; in
                     // "a\xff" the bad byte is at index 1.
                     throw std::runtime_error("broken invariant");
                   }),
  });
  CommandDispatcher dispatcher(table, app_.tasks, app_.handle);

  struct Case {
    std::string command;
    bool resolved;
    std::string text;
  };
  const std::vector<Case> cases = {
      // Declared field order, not alphabetical; absent optional as null.
      {"get_record", true, R"({"name":"zeta","note":null,"tags":["b","a"]})"},
      {"get_bytes", true, "[0,37,255]"},
      {"get_nothing", true, "null"},
      {"failing_body", false, "Failed to read /x: No such file"},
      {"bad_utf8_result", false,
       "[json.exception.type_error.316] invalid UTF-8 byte at index 1: 0xFF"},
      {"throwing_body", false, "Command throwing_body failed unexpectedly: broken invariant"},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.command);
    const auto answer = call(dispatcher, each.command, Json::object());
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->resolved, each.resolved);
    EXPECT_EQ(answer->text, each.text);
  }
}

TEST_F(DispatcherTest, BlockedCallsDoNotHoldUpAQuickOne) {
  // Holds every slow body until the test counts it down, so those calls stay unfinished for as
  // long as the test needs.
  std::latch release(1);
  std::atomic<int> blocked = 0;
  const CommandTable table({
      make_command("slow_command",
                   [&]() -> std::expected<void, std::string> {
                     ++blocked;
                     release.wait();
                     return {};
                   }),
      make_command("quick_command", []() -> std::expected<int, std::string> { return 42; }),
  });
  CommandDispatcher dispatcher(table, app_.tasks, app_.handle);

  constexpr int kBlocked = 50;
  for (int i = 0; i < kBlocked; ++i) {
    // All fifty calls share one key, because here only the number of answers matters.
    dispatcher.invoke(CallRequest("slow_command", Json::object(), book_.responder("slow")));
  }
  const auto quick = call(dispatcher, "quick_command", Json::object());
  ASSERT_TRUE(quick) << "the quick call waited behind the blocked ones";
  EXPECT_EQ(quick->text, "42");
  // No slow call has been answered yet, so the quick one really did finish while they were
  // blocked.
  EXPECT_EQ(book_.answer_count("slow"), 0u);

  release.count_down();
  // Polls for at most about ten seconds, 1000 rounds of 10 ms, so that a lost answer fails the
  // count below instead of hanging the test.
  for (int waited = 0; waited < 1000 && book_.answer_count("slow") < kBlocked; ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(book_.answer_count("slow"), static_cast<std::size_t>(kBlocked));
  EXPECT_EQ(blocked, kBlocked);
}

TEST_F(DispatcherTest, TwoCallsOfOneCommandRunAtTheSameTime) {
  std::latch both_running(2);
  const CommandTable table({make_command("meet_command", [&]() -> std::expected<void, std::string> {
    // Each call waits for the other: this only ends if both run at once.
    both_running.arrive_and_wait();
    return {};
  })});
  CommandDispatcher dispatcher(table, app_.tasks, app_.handle);
  // Both calls are made before either is awaited: a call left alone would stay at the latch, which
  // needs two arrivals.
  dispatcher.invoke(CallRequest("meet_command", Json::object(), book_.responder("a")));
  dispatcher.invoke(CallRequest("meet_command", Json::object(), book_.responder("b")));
  EXPECT_TRUE(book_.wait_for("a"));
  EXPECT_TRUE(book_.wait_for("b"));
}

// Calls of rows that keep an order reach their ordered step in the order they
// were dispatched, although each is a task of its own that may start late; a
// call whose argument cannot be read does not hold up the ones behind it.
TEST_F(DispatcherTest, CallsInOrderKeepTheOrderTheyWereMadeIn) {
  // Keeps the first call from reaching its ordered step until the test has seen the second one
  // waiting.
  std::latch first_may_go(1);
  std::latch second_waiting(1);
  std::mutex record_mutex;
  std::vector<std::string> record;
  // The ordered part of both bodies. The name is recorded between wait and pass, so the next call
  // cannot record its own before this one is done. The mutex is there for the test thread, which
  // looks at the record while calls are still open.
  const auto step = [&](CallTurn& turn, const std::string& name) {
    turn.wait();
    {
      std::lock_guard guard(record_mutex);
      record.push_back(name);
    }
    turn.pass();
  };
  // Both rows name LspState in InOrder, so they share one order although they are different
  // commands.
  const CommandTable table({
      make_command("held_back",
                   [&](CallTurn turn, std::string name) -> std::expected<void, std::string> {
                     first_may_go.wait();  // this task starts its work late
                     step(turn, name);
                     return {};
                   },
                   InOrder<LspState>{}, Arg<std::string>{"name"}),
      make_command("straight_on",
                   [&](CallTurn turn, std::string name) -> std::expected<void, std::string> {
                     // Signalled before the step, which blocks until the first call has passed its
                     // turn. Signalled after it, the test would wait here for the second call, the
                     // second for the first, and the first for the test.
                     if (name == "second") second_waiting.count_down();
                     step(turn, name);
                     return {};
                   },
                   InOrder<LspState>{}, Arg<std::string>{"name"}),
  });
  CommandDispatcher dispatcher(table, app_.tasks, app_.handle);

  dispatcher.invoke(CallRequest("held_back", Json{{"name", "first"}}, book_.responder("first")));
  // The number 7 is not a string, so this body never runs, yet its place between the other two
  // must be given up or "second" would never get its turn.
  dispatcher.invoke(CallRequest("straight_on", Json{{"name", 7}}, book_.responder("unreadable")));
  dispatcher.invoke(CallRequest("straight_on", Json{{"name", "second"}}, book_.responder("second")));
  second_waiting.wait();
  const auto unreadable = book_.wait_for("unreadable");
  ASSERT_TRUE(unreadable);
  EXPECT_FALSE(unreadable->resolved);
  // Gives the second call time to go ahead wrongly. If it keeps the order, the length of this
  // pause cannot make the test fail.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  {
    std::lock_guard guard(record_mutex);
    EXPECT_TRUE(record.empty()) << "the second call went before the first";
  }
  first_may_go.count_down();
  ASSERT_TRUE(book_.wait_for("first"));
  ASSERT_TRUE(book_.wait_for("second"));
  // Both answers are in, so both bodies have finished with the record and it can be read without
  // the mutex.
  EXPECT_EQ(record, (std::vector<std::string>{"first", "second"}));
}

}  // namespace
}  // namespace lumeno
