#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/json.h"
#include "lib/json_text.h"

namespace lumeno {
namespace {

// Text written straight to JSON must read exactly as the JSON writer's would.
TEST(JsonText, StringsAreEscapedAsTheJsonWriterEscapesThem) {
  const std::vector<std::string> cases = {
      "",         "plain.tex", "quote\"d", "back\\slash", "tab\tnew\nline\rret",
      "\b\f",     std::string("nul\0byte", 8), "\x01\x1f\x7f", "caf\xC3\xA9 \xE2\x82\xAC",
      "/a/b c#?%",
  };
  for (const auto& text : cases) {
    SCOPED_TRACE(text);
    std::string written;
    append_json_string(written, text);
    EXPECT_EQ(written, Json(text).dump());
  }
}

}  // namespace
}  // namespace lumeno
