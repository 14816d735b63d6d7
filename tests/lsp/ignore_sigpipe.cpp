// The program ignores SIGPIPE (main does), so a write to a server that ended
// fails with EPIPE instead of ending the program; the tests run the same way.

#include <signal.h>

#include <gtest/gtest.h>

namespace {

class IgnoreSigpipe : public ::testing::Environment {
 public:
  void SetUp() override { ::signal(SIGPIPE, SIG_IGN); }
};

[[maybe_unused]] ::testing::Environment* const kIgnoreSigpipe =
    ::testing::AddGlobalTestEnvironment(new IgnoreSigpipe);

}  // namespace
