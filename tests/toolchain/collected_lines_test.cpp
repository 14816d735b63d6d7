/*
 * Checks that CollectedLines returns its lines unchanged and in order, and that taking them
 * empties it. A case adds its lines to a fresh collector, compares the first take with the input
 * and expects nothing from the second.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/compile/engine_output_reader.h"

namespace lumeno::compile {
namespace {

// The lines come back exactly as added, empty ones and blanks included, however
// many were added and however they look.
TEST(CollectedLines, GivesBackEveryLineAsAddedThenNothing) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
  };
  // The last case holds 5001 lines, 5000 numbered ones and then the error, which has to come back
  // in last place.
  const std::vector<Case> cases = {
      {"none", {}},
      {"one empty line", {""}},
      {"empty lines around text", {"", "(./main.aux)", "", ""}},
      {"a lone carriage return and blanks kept", {"a\rb", "  indented", "trailing  "}},
      {"a replaced byte and other scripts", {"caf\xC3\xA9 \xEF\xBF\xBD", "\xE6\x97\xA5\xE6\x9C\xAC"}},
      {"an error line among many", [] {
         std::vector<std::string> many;
         for (int i = 1; i <= 5000; ++i) many.push_back("Flood line " + std::to_string(i));
         many.push_back("./main.tex:5: Undefined control sequence.");
         return many;
       }()},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    // Made anew for a case, so lines of the one before cannot turn up here.
    CollectedLines collected;
    for (const auto& line : each.lines) collected.add(line);
    EXPECT_EQ(collected.take(), each.lines);
    EXPECT_TRUE(collected.take().empty());
  }
}

}  // namespace
}  // namespace lumeno::compile
