// The road of a call: matching the name, reading inputs in order, answering.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <latch>
#include <stdexcept>

#include "app/app_command_rows.h"
#include "lib/command_dispatcher.h"
#include "support/recording_sinks.h"

namespace lumeno {
namespace {

using testing::AnswerBook;
using testing::TestApp;

struct Record {
  std::string name;
  std::optional<std::string> note;
  std::vector<std::string> tags;
};

void to_json(RecordJson& json, const Record& record) {
  json = RecordJson{{"name", record.name}, {"note", record.note}, {"tags", record.tags}};
}

class DispatcherTest : public ::testing::Test {
 protected:
  std::optional<testing::CallAnswer> call(CommandDispatcher& dispatcher, std::string command,
                                          CallPayload payload) {
    const std::string id = std::to_string(next_call_++);
    dispatcher.invoke(CallRequest(std::move(command), std::move(payload), book_.responder(id)));
    return book_.wait_for(id);
  }

  TestApp app_;
  AnswerBook book_;
  int next_call_ = 0;
};

TEST_F(DispatcherTest, OnlyTheExactNameStartsACommand) {
  std::atomic<int> runs = 0;
  const CommandTable table({make_command(
      "open_settings",
      [&](AppHandle&) -> std::expected<void, std::string> {
        ++runs;
        return {};
      },
      App{})});
  CommandDispatcher dispatcher(table, app_.tasks, app_.handle);

  for (const std::string name : {"Open_settings", "open_settings ", " open_settings",
                                 "open_setting", "open_settingss", "", "OPEN_SETTINGS"}) {
    SCOPED_TRACE("[" + name + "]");
    CallRequest request(name, Json::object(), book_.responder(name));
    EXPECT_FALSE(dispatcher.dispatch_command(request));
    EXPECT_FALSE(request.answered()) << "an unknown call is left for the shell to answer";
    request.reject(command_not_found_message(name));
    const auto answer = book_.wait_for(name);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->text, "Command " + name + " not found");
  }
  EXPECT_EQ(runs, 0);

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
    EXPECT_EQ(answer->resolved ? "" : answer->text, each.message);
  }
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
                     return std::vector<std::uint8_t>{0, 37, 255};
                   }),
      make_command("get_nothing",
                   []() -> std::expected<std::optional<std::string>, std::string> {
                     return std::nullopt;
                   }),
      make_command("failing_body",
                   []() -> std::expected<void, std::string> {
                     return std::unexpected(std::string("Failed to read /x: No such file"));
                   }),
      make_command("bad_utf8_result",
                   []() -> std::expected<std::string, std::string> { return std::string("a\xff"); }),
      make_command("throwing_body",
                   []() -> std::expected<void, std::string> {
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
    dispatcher.invoke(CallRequest("slow_command", Json::object(), book_.responder("slow")));
  }
  const auto quick = call(dispatcher, "quick_command", Json::object());
  ASSERT_TRUE(quick) << "the quick call waited behind the blocked ones";
  EXPECT_EQ(quick->text, "42");
  EXPECT_EQ(book_.answer_count("slow"), 0u);

  release.count_down();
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
  dispatcher.invoke(CallRequest("meet_command", Json::object(), book_.responder("a")));
  dispatcher.invoke(CallRequest("meet_command", Json::object(), book_.responder("b")));
  EXPECT_TRUE(book_.wait_for("a"));
  EXPECT_TRUE(book_.wait_for("b"));
}

TEST_F(DispatcherTest, StopCommandsAnswerNullWhenNothingRuns) {
  const CommandTable table(app_command_rows());
  CommandDispatcher dispatcher(table, app_.tasks, app_.handle);
  for (const std::string name : {"stop_compilation", "stop_install"}) {
    for (int round = 0; round < 2; ++round) {
      const auto answer = call(dispatcher, name, Json());
      ASSERT_TRUE(answer);
      EXPECT_TRUE(answer->resolved) << name << ": " << answer->text;
      EXPECT_EQ(answer->text, "null");
    }
  }
}

TEST_F(DispatcherTest, TheAppTableHoldsExactlyTheFortyCommands) {
  const std::vector<std::string_view> expected = {
      "compile_latex",      "create_directory",   "create_file",       "create_project",
      "delete_entry",       "detect_all_texlive", "detect_texlive",    "download_texlab",
      "find_bib_files",     "get_project_files",  "install_texlive",   "load_app_config",
      "load_project_config", "lsp_completion",    "lsp_definition",    "lsp_detect_texlab",
      "lsp_did_change",     "lsp_did_close",      "lsp_did_open",      "lsp_did_save",
      "lsp_formatting",     "lsp_hover",          "lsp_start",         "lsp_stop",
      "parse_bibtex",       "poll_auth_token",    "read_directory",    "read_file",
      "read_pdf_file",      "rename_entry",       "save_app_config",   "save_project_config",
      "sign_out",           "stop_compilation",   "stop_install",      "synctex_forward",
      "synctex_inverse",    "verify_session",     "watch_directory",   "write_file",
  };
  std::vector<std::string_view> names;
  for (const auto& row : app_command_rows()) names.push_back(row.name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, expected);
  EXPECT_NO_THROW(CommandTable{app_command_rows()});
}

// The system ends a path at its first NUL byte: every path argument of every
// command is refused before the body could act on a shorter path.
TEST_F(DispatcherTest, EveryPathArgumentHoldingNulIsRefusedBeforeTheBodyRuns) {
  const CommandTable table(app_command_rows());
  CommandDispatcher dispatcher(table, app_.tasks, app_.handle);
  const std::string cut = std::string("/tmp/lumeno-no-such-project") + '\0' + "/tail";
  struct Case {
    std::string command;
    Json arguments;
    std::string key;
  };
  const std::vector<Case> cases = {
      {"read_file", {{"path", cut}}, "path"},
      {"write_file", {{"path", cut}, {"content", "x"}}, "path"},
      {"create_file", {{"path", cut}}, "path"},
      {"create_directory", {{"path", cut}}, "path"},
      {"rename_entry", {{"oldPath", "/tmp/a"}, {"newPath", cut}}, "newPath"},
      {"delete_entry", {{"path", cut}}, "path"},
      {"read_directory", {{"path", cut}}, "path"},
      {"get_project_files", {{"projectRoot", cut}}, "projectRoot"},
      {"load_project_config", {{"projectRoot", cut}}, "projectRoot"},
      {"save_project_config", {{"projectRoot", cut}, {"config", Json::object()}}, "projectRoot"},
      {"watch_directory", {{"path", cut}}, "path"},
      {"parse_bibtex", {{"path", cut}}, "path"},
      {"find_bib_files", {{"projectRoot", cut}}, "projectRoot"},
      {"compile_latex", {{"projectRoot", "/tmp/p"}, {"mainFile", cut}}, "mainFile"},
      {"synctex_forward", {{"texFile", cut}}, "texFile"},
      {"synctex_inverse",
       {{"page", 1}, {"x", 0.0}, {"y", 0.0}, {"pdfPath", "/tmp/a.pdf"}, {"texlivePath", cut}},
       "texlivePath"},
      {"read_pdf_file", {{"path", cut}}, "path"},
      {"lsp_start", {{"projectRoot", "/tmp/p"}, {"texlabPath", cut}}, "texlabPath"},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.command);
    const auto answer = call(dispatcher, each.command, each.arguments);
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->resolved);
    EXPECT_EQ(answer->text, "Invalid argument `" + each.key + "` for command " + each.command +
                                ": a path may not contain a NUL byte");
  }
}

}  // namespace
}  // namespace lumeno
