#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/path_join.h"

namespace lumeno::platform {
namespace {

// The two rules agree but for an empty folder text, which one takes for the
// file system's root and the other leaves out.
TEST(PathJoin, BothRulesAndTheirOneDifference) {
  struct Case {
    std::string folder, name, in_folder, in_folder_or_bare;
  };
  const std::vector<Case> cases = {
      {"/usr/bin", "pdflatex", "/usr/bin/pdflatex", "/usr/bin/pdflatex"},
      {"/usr/bin/", "pdflatex", "/usr/bin/pdflatex", "/usr/bin/pdflatex"},
      {"/", "etc", "/etc", "/etc"},
      {"p//", "a", "p//a", "p//a"},
      {"", "pdflatex", "/pdflatex", "pdflatex"},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE("'" + each.folder + "' + '" + each.name + "'");
    EXPECT_EQ(path_in_folder(each.folder, each.name), each.in_folder);
    EXPECT_EQ(path_in_folder_or_bare(each.folder, each.name), each.in_folder_or_bare);
  }
}

}  // namespace
}  // namespace lumeno::platform
