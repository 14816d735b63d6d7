#pragma once

// A dispatcher's calls answered one by one, for the tests of the road of a
// call and of the program's command table.

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "lib/command_dispatcher.h"
#include "support/recording_sinks.h"

namespace lumeno::testing {

class DispatcherTest : public ::testing::Test {
 protected:
  std::optional<testing::CallAnswer> call(CommandDispatcher& dispatcher, std::string command,
                                          CallPayload payload) {
    const std::string id = std::to_string(next_call_++);
    dispatcher.invoke(CallRequest(std::move(command), std::move(payload), book_.responder(id)));
    return book_.wait_for(id);
  }

  TestApp app_;
  AnswerBook book_;
  int next_call_ = 0;
};

}  // namespace lumeno::testing
