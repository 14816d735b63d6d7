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

// Our writer, used for the language server's frames, writes what the library's does.
TEST(JsonText, CompactJsonIsTheLibrarysText) {
  const std::vector<Json> values = {
      Json::parse(R"({"b":[1,-2,3.5,true,false,null,{}],"a":"tab\tq\"","é":{"x":[]}})"),
      Json("caf\xC3\xA9"),
      Json("ill\xFF" "formed\xC3"),
      Json(1e300),
      Json(-0.0),
      Json::array(),
      Json(nullptr),
      Json{{"contentChanges", Json::array({Json{{"text", std::string("nul\0x", 5)}}})}},
  };
  for (const auto& value : values) {
    SCOPED_TRACE(value.dump(-1, ' ', false, Json::error_handler_t::replace));
    std::string written;
    append_compact_json(written, value);
    EXPECT_EQ(written, value.dump(-1, ' ', false, Json::error_handler_t::replace));
  }
}

}  // namespace
}  // namespace lumeno
