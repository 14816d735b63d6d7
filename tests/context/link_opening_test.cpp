// Which addresses leave the window for the system's default program.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context/link_opening.h"

namespace lumeno::context {
namespace {

TEST(LinkOpening, OnlyWebMailAndTelephoneLinksLeaveTheWindow) {
  struct Case {
    std::string url;
    bool may_open;        // the open pattern
    bool blank_target;    // a "_blank" link that goes to the default program
  };
  const std::vector<Case> cases = {
      {"https://example.org/page", true, true},
      {"http://localhost:8080", true, true},
      {"mailto:ada@example.org", true, true},
      {"tel:0123456", true, true},
      {"file:///etc/passwd", false, false},
      {"lumeno://token", false, false},
      {"javascript:alert(1)", false, false},
      // The pattern wants a word character right after the scheme and one
      // character more.
      {"https://", false, false},
      {"https://a", false, false},
      {"https:///x", false, false},
      {"mailto:", false, false},
      {"HTTPS://example.org", false, false},
      {" https://example.org", false, false},
      {"ftp://example.org/file", false, false},
      // "." stops at a line break; what the page puts after it is its own.
      {"https://a\nb", false, false},
      {"https://ab\nc", true, true},
      // Length is the page's to choose.
      {"https://a" + std::string(1'000'000, 'x'), true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(may_open_outside(c.url), c.may_open);
    EXPECT_EQ(opens_in_default_program(c.url), c.blank_target);
  }
}

}  // namespace
}  // namespace lumeno::context
