// How each argument type accepts or refuses JSON values, and the message a
// refused value gives the page.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "lib/command_dispatcher.h"
#include "support/recording_sinks.h"

namespace lumeno {
namespace {

using testing::AnswerBook;
using testing::TestApp;

// A table with one command per argument type; each answers with what it read.
template <typename T>
CommandRow echo_row(std::string_view name, std::string_view key) {
  // The body hands its argument straight back, so the answer shows what the conversion made of the
  // value: 3 read as a double comes back as 3.0, and a missing optional as null.
  return make_command(
      name, [](T value) -> std::expected<Json, std::string> { return Json(value); },
      Arg<T>{key});
}

struct Case {
  std::string command;
  std::string arguments;  // JSON text as the page would send it
  bool accepted;
  // An accepted value is compared as JSON text, so a string keeps its quotes and an empty one is
  // two quote marks; a rejection is compared as bare text.
  std::string answer;  // the value read, or the rejection message
};

TEST(ArgumentTypes, AcceptAndRefuseAsTheTypeTableSays) {
  TestApp app;
  const CommandTable table({
      echo_row<std::string>("read_string", "path"),
      echo_row<std::optional<std::string>>("read_optional", "texlivePath"),
      echo_row<std::uint32_t>("read_unsigned", "line"),
      echo_row<std::int32_t>("read_signed", "version"),
      echo_row<double>("read_double", "x"),
      echo_row<bool>("read_boolean", "insertSpaces"),
  });
  CommandDispatcher dispatcher(table, app.tasks, app.handle);

  // The part of the message shared by the refusals of each integer type; the rows add what was
  // found, a number being shown as the JSON library prints it after parsing.
  const std::string u32 = "Invalid argument `line` for command read_unsigned: expected an unsigned 32-bit integer, found ";
  const std::string i32 = "Invalid argument `version` for command read_signed: expected a signed 32-bit integer, found ";
  // For integers the JSON spelling counts, not just the value: 2.0 and 1e2 are parsed as floating
  // point and refused although both are whole, and 1e2 is reported as 100.0. The rows around
  // 4294967295 and 2147483648 test the edges of the 32-bit ranges. An extra key is ignored, and
  // only the optional type takes null or a missing key.
  const std::vector<Case> cases = {
      {"read_string", R"({"path":"a/b.tex"})", true, R"("a/b.tex")"},
      {"read_string", R"({"path":null})", false, "Invalid argument `path` for command read_string: expected a string, found null"},
      {"read_string", R"({"path":5})", false, "Invalid argument `path` for command read_string: expected a string, found the number 5"},
      {"read_string", R"({})", false, "Invalid argument `path` for command read_string: the key is missing"},
      {"read_string", R"({"path":"x","other":1})", true, R"("x")"},
      {"read_optional", R"({})", true, "null"},
      {"read_optional", R"({"texlivePath":null})", true, "null"},
      {"read_optional", R"({"texlivePath":""})", true, R"("")"},
      {"read_optional", R"({"texlivePath":3})", false, "Invalid argument `texlivePath` for command read_optional: expected a string or null, found the number 3"},
      {"read_unsigned", R"({"line":0})", true, "0"},
      {"read_unsigned", R"({"line":4294967295})", true, "4294967295"},
      {"read_unsigned", R"({"line":4294967296})", false, u32 + "the number 4294967296"},
      {"read_unsigned", R"({"line":-1})", false, u32 + "the number -1"},
      {"read_unsigned", R"({"line":2.0})", false, u32 + "the number 2.0"},
      {"read_unsigned", R"({"line":1e2})", false, u32 + "the number 100.0"},
      {"read_unsigned", R"({"line":"3"})", false, u32 + "a string"},
      {"read_unsigned", R"({"line":99999999999999999999999})", false, u32 + "the number 9.999999999999999e+22"},
      {"read_signed", R"({"version":-1})", true, "-1"},
      {"read_signed", R"({"version":-2147483648})", true, "-2147483648"},
      {"read_signed", R"({"version":2147483648})", false, i32 + "the number 2147483648"},
      {"read_signed", R"({"version":1.5})", false, i32 + "the number 1.5"},
      {"read_double", R"({"x":3})", true, "3.0"},
      {"read_double", R"({"x":-0.25})", true, "-0.25"},
      {"read_double", R"({"x":"3"})", false, "Invalid argument `x` for command read_double: expected a number, found a string"},
      {"read_boolean", R"({"insertSpaces":true})", true, "true"},
      {"read_boolean", R"({"insertSpaces":1})", false, "Invalid argument `insertSpaces` for command read_boolean: expected true or false, found the number 1"},
      {"read_boolean", R"({"insertSpaces":"false"})", false, "Invalid argument `insertSpaces` for command read_boolean: expected true or false, found a string"},
      // Not an object at all: every key is missing.
      {"read_string", R"(null)", false, "Invalid argument `path` for command read_string: the key is missing"},
      {"read_string", R"(["a/b.tex"])", false, "Invalid argument `path` for command read_string: the key is missing"},
  };

  AnswerBook book;
  // All calls are started before the first answer is awaited, so answers may come in any order.
  // The index, written as text, is the key that ties an answer to its case.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    dispatcher.invoke(CallRequest(cases[i].command, Json::parse(cases[i].arguments),
                                  book.responder(std::to_string(i))));
  }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].command + " " + cases[i].arguments);
    const auto answer = book.wait_for(std::to_string(i));
    // Stops the test here, since the lines below dereference the answer.
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->resolved, cases[i].accepted);
    EXPECT_EQ(answer->text, cases[i].answer);
  }
}

// The page passes a channel as a string made of a fixed prefix and a decimal id. The refused rows
// have no digits, a stray character after them, a number too large to be taken as an id, or a
// value that is not a string at all.
TEST(ArgumentTypes, ChannelArgumentOpensThePagesChannel) {
  TestApp app;
  const CommandTable table({make_command(
      "send_progress",
      [](std::shared_ptr<Channel> channel) -> std::expected<void, std::string> {
        (void)channel->send(R"({"type":"Progress","message":"one"})");
        (void)channel->send(R"({"type":"Progress","message":"two"})");
        return {};
      },
      Arg<std::shared_ptr<Channel>>{"onEvent"})});
  CommandDispatcher dispatcher(table, app.tasks, app.handle);
  AnswerBook book;

  // The flag says whether the call must resolve; only the first row does.
  const std::vector<std::pair<std::string, bool>> cases = {
      {R"({"onEvent":"__lumeno_channel__:7"})", true},
      {R"({"onEvent":"__lumeno_channel__:"})", false},
      {R"({"onEvent":"__lumeno_channel__:7x"})", false},
      {R"({"onEvent":"__lumeno_channel__:99999999999"})", false},
      {R"({"onEvent":7})", false},
      {R"({"onEvent":{"id":7}})", false},
  };
  // Each call is answered before the next is made, so by the end of the loop the one accepted body
  // has returned and both its messages have been sent.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].first);
    dispatcher.invoke(CallRequest("send_progress", Json::parse(cases[i].first),
                                  book.responder(std::to_string(i))));
    const auto answer = book.wait_for(std::to_string(i));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->resolved, cases[i].second) << answer->text;
    // The wording is checked only for refusals, and only by the part they share, because an
    // accepted call carries no message.
    if (!cases[i].second) {
      EXPECT_NE(answer->text.find("expected a channel"), std::string::npos);
    }
  }
  // Channel 7 is the id in the accepted row. Comparing the exact list shows that the messages keep
  // their order and that no refused row ran the body, as a further run on this channel would have
  // added two more.
  EXPECT_EQ(app.channels.channel(7)->messages(),
            (std::vector<std::string>{R"({"type":"Progress","message":"one"})",
                                      R"({"type":"Progress","message":"two"})"}));
}

}  // namespace
}  // namespace lumeno
