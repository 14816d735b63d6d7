#include "context/deep_links.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumeno::context {
namespace {

using Arguments = std::vector<std::string>;

TEST(DeepLinks, ForwardsArgumentsThatStartWithTheSchemeExactly) {
  const std::vector<std::tuple<const char*, Arguments, Arguments>> cases = {
      {"mixed",
       {"prog", "lumeno://a", "x", "LUMENO://b", "lumeno://"},
       {"lumeno://a", "lumeno://"}},
      {"near misses", {"prog", "lumeno:/x", " lumeno://x", "lumeno:", "Lumeno://x"}, {}},
      {"no links", {"prog", "--flag", "file.tex"}, {}},
      {"program path alone", {"prog"}, {}},
      {"program path is never forwarded", {"lumeno://self", "lumeno://b"}, {"lumeno://b"}},
      {"nothing at all", {}, {}},
      {"kept as received, in order",
       {"prog", "lumeno://z?q=1 2", "lumeno://a", "lumeno://z?q=1 2"},
       {"lumeno://z?q=1 2", "lumeno://a", "lumeno://z?q=1 2"}},
  };
  for (const auto& [name, arguments, links] : cases) {
    SCOPED_TRACE(name);
    // Whole lists are compared, so a dropped repeat or a changed order fails as surely as a wrong
    // link.
    EXPECT_EQ(deep_link_arguments(arguments), links);
  }
}

}  // namespace
}  // namespace lumeno::context
