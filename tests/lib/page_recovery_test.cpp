// When the page's process ends: load again once, give up when it ends again
// right after.

#include <gtest/gtest.h>

#include <vector>

#include "lib/page_recovery.h"

namespace lumeno {
namespace {

using namespace std::chrono_literals;
using Step = PageRecovery::Step;

TEST(PageRecovery, ReloadsOnceAndGivesUpWhenThePageEndsAgainAtOnce) {
  struct Case {
    const char* name;
    std::vector<std::chrono::milliseconds> ends;  // since the first end
    Step last;
  };
  const std::vector<Case> cases = {
      {"first end", {0ms}, Step::Reload},
      {"again at once", {0ms, 2s}, Step::GiveUp},
      {"again just before the limit", {0ms, PageRecovery::kAtOnce - 1ms}, Step::GiveUp},
      {"again long after", {0ms, 60s}, Step::Reload},
      {"long after, then at once", {0ms, 60s, 61s}, Step::GiveUp},
  };
  const auto start = PageRecovery::Clock::now();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PageRecovery recovery;
    Step step = Step::Reload;
    for (const auto end : c.ends) step = recovery.on_page_process_end(start + end);
    EXPECT_EQ(step, c.last);
  }
}

}  // namespace
}  // namespace lumeno
