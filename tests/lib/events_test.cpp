/*
 * Sends events with good and bad names, and one payload that cannot be written as JSON, through
 * emit_event into a recording sink, then checks both the returned result and what reached the
 * sink.
 */
#include <gtest/gtest.h>

#include "lib/events.h"
#include "support/recording_sinks.h"

namespace lumeno {
namespace {

TEST(Events, NameRuleDecidesWhetherAnEventIsSent) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"deep-link-url", true},   {"file-changed", true},  {"lsp:diagnostics", true},
      {"a/b_C9", true},          {"", false},             {"file changed", false},
      {"file.changed", false},   {"événement", false},    {"name\n", false},
  };
  testing::RecordingEvents sink;
  std::vector<std::string> sent;
  for (const auto& [name, valid] : cases) {
    SCOPED_TRACE(name);
    const auto result = emit_event(sink, name, Json{{"paths", {"/a"}}});
    EXPECT_EQ(result.has_value(), valid);
    if (valid) sent.push_back(name);
  }
  // A refused name adds nothing to sent, so the sizes match only if the sink got just the four
  // valid events.
  const auto events = sink.events();
  ASSERT_EQ(events.size(), sent.size());
  for (std::size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].name, sent[i]);
    EXPECT_EQ(events[i].payload_json, R"({"paths":["/a"]})");
  }
}

TEST(Events, PayloadThatCannotBeWrittenIsNotSent) {
  testing::RecordingEvents sink;
  // The byte 0xFF never occurs in UTF-8, so writing this string fails.
  const auto result = emit_event(sink, "file-changed", Json("bad \xFF x"));
  ASSERT_FALSE(result);
  EXPECT_NE(result.error().find("invalid UTF-8"), std::string::npos);
  EXPECT_TRUE(sink.events().empty());
}

}  // namespace
}  // namespace lumeno
