/*
 * Pins the JSON text of compile events and what reaches a channel when they are sent. The first
 * test compares the output of compile_event_json byte for byte, so key order and spacing count.
 * The second passes events through send_compile_event into a recording channel, including one that
 * has no JSON form and one sent after the channel was closed.
 */
#include "commands/compile/compile_event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compile_test_support.h"

namespace lumeno::compile {
namespace {

TEST(CompileEvent, EachVariantIsOneCompactObjectTypeFirstFieldsInOrder) {
  struct Case {
    const char* name;
    CompileEvent event;
    std::string json;
  };
  // The raw strings need the delimiter j because some texts contain a parenthesis followed by a
  // quote, as in "(attempt 2/5)", which would end a plain raw string. The last case is an ordinary
  // string, since \x escapes are not read inside a raw one.
  const std::vector<Case> cases = {
      {"stdout line", StdoutLine{"This is pdfTeX"},
       R"j({"type":"StdoutLine","line":"This is pdfTeX"})j"},
      {"stderr line with quotes", StderrLine{"a \"b\" \\c"},
       R"j({"type":"StderrLine","line":"a \"b\" \\c"})j"},
      {"empty line", StdoutLine{""}, R"j({"type":"StdoutLine","line":""})j"},
      {"package install, all fields", PackageInstall{"installing", "foo.sty", "foo", "Installing foo..."},
       R"j({"type":"PackageInstall","status":"installing","file":"foo.sty","package":"foo","message":"Installing foo..."})j"},
      {"retrying: file and package are null, not missing",
       PackageInstall{"retrying", std::nullopt, std::nullopt, "Retrying compilation (attempt 2/5)"},
       R"j({"type":"PackageInstall","status":"retrying","file":null,"package":null,"message":"Retrying compilation (attempt 2/5)"})j"},
      {"finished with a PDF", Finished{true, "/p/.lumeno/build/main.pdf"},
       R"j({"type":"Finished","success":true,"pdf_path":"/p/.lumeno/build/main.pdf"})j"},
      {"finished without a PDF: pdf_path is null", Finished{false, std::nullopt},
       R"j({"type":"Finished","success":false,"pdf_path":null})j"},
      {"error", Error{"Failed to start compilation: No such file or directory (os error 2)"},
       R"j({"type":"Error","message":"Failed to start compilation: No such file or directory (os error 2)"})j"},
      {"non-ASCII text stays as it is", StdoutLine{"caf\xc3\xa9 \xef\xbf\xbd"},
       "{\"type\":\"StdoutLine\",\"line\":\"caf\xc3\xa9 \xef\xbf\xbd\"}"},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.name);
    auto text = compile_event_json(item.event);
    // Stops the test on a failed conversion, as the next line may only read a result that holds a
    // value.
    ASSERT_TRUE(text) << text.error();
    EXPECT_EQ(*text, item.json);
  }
}

TEST(CompileEvent, SendingHandsTheTextToTheChannelAndDropsWhatCannotBeSent) {
  test::MessageLog channel;
  send_compile_event(channel, StdoutLine{"first"});
  // Text that is not UTF-8 cannot be written as JSON: dropped, nothing thrown.
  send_compile_event(channel, StdoutLine{"bad \xff byte"});
  // Sent after the dropped event to show that one bad line does not block later ones.
  send_compile_event(channel, Finished{true, std::nullopt});
  EXPECT_EQ(channel.messages(),
            (std::vector<std::string>{R"j({"type":"StdoutLine","line":"first"})j",
                                      R"j({"type":"Finished","success":true,"pdf_path":null})j"}));

  // After the page dropped the channel, sending fails quietly.
  channel.close();
  EXPECT_NO_THROW(send_compile_event(channel, Error{"late"}));
  // Still the two messages from before the close; the late error left no trace.
  EXPECT_EQ(channel.messages().size(), 2u);
}

}  // namespace
}  // namespace lumeno::compile
