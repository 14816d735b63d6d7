/*
 * Checks a config read that is begun ahead of need on a task pool and handed to whoever takes it
 * first. The first two tests drive begin, take and drop directly, with lambdas in place of the
 * real read. The last sends commands through a sandboxed application, where a write between begin
 * and load must make the load go to the disk instead.
 */
#include "config/first_config_read.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

#include "config/settings_sandbox.h"

namespace lumeno::config {
namespace {

using namespace std::chrono_literals;
using testing::SettingsSandbox;

AppConfig with_theme(std::string theme, std::optional<std::string> token = std::nullopt) {
  AppConfig config;
  config.theme = std::move(theme);
  config.auth_token = std::move(token);
  return config;
}

TEST(FirstConfigRead, IsTakenOnceAndNotAfterADrop) {
  TaskPool tasks;
  FirstConfigRead first;
  // The outer optional says whether there was a read to hand over, the inner expected how that
  // read went.
  EXPECT_FALSE(first.take()) << "nothing was begun";

  first.begin(tasks, [] { return AppConfigRead(with_theme("at-start")); });
  const auto taken = first.take();
  ASSERT_TRUE(taken && *taken);
  EXPECT_EQ((*taken)->theme, "at-start");
  EXPECT_FALSE(first.take()) << "a second load must read afresh";

  first.begin(tasks, [] { return AppConfigRead(std::unexpected("Failed to parse config: x")); });
  first.drop();
  EXPECT_FALSE(first.take());
}

TEST(FirstConfigRead, ATakeWaitsForTheReadUnderWay) {
  TaskPool tasks;
  FirstConfigRead first;
  std::promise<void> release;
  first.begin(tasks, [answered = release.get_future()]() mutable {
    answered.wait();
    return AppConfigRead(std::unexpected("Failed to read config: slow"));
  });
  // With the async policy take runs on its own thread; a deferred call would make wait_for return
  // deferred, not timeout.
  auto taking = std::async(std::launch::async, [&first] { return first.take(); });
  EXPECT_EQ(taking.wait_for(50ms), std::future_status::timeout);
  release.set_value();
  const auto taken = taking.get();
  ASSERT_TRUE(taken);
  // A failed read is still an answer: take hands over the error instead of coming back empty.
  ASSERT_FALSE(*taken);
  EXPECT_EQ(taken->error(), "Failed to read config: slow");
}

// The read begun at start answers the first load, unless a write came in
// between: its answer may hold a token the write replaced or removed.
TEST(FirstConfigRead, AnswersTheFirstLoadUnlessTheSettingsWereWrittenSince) {
  struct Case {
    const char* between;
    Json arguments;
    const char* theme;
    bool token;
  };
  const Case cases[] = {
      {nullptr, Json::object(), "at-start", true},
      {"save_app_config", Json{{"config", {{"theme", "saved"}, {"recent_projects", Json::array()}}}},
       "saved", false},
      {"sign_out", Json::object(), "on-disk", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.between ? c.between : "no write");
    SettingsSandbox sandbox;
    // The disk holds another theme than the early read, so the loaded theme tells which of the two
    // answered.
    sandbox.write_config(R"({"theme":"on-disk","recent_projects":[]})");
    sandbox.app.states.settings.first_read.begin(
        sandbox.app.tasks, [] { return AppConfigRead(with_theme("at-start", "token-at-start")); });
    if (c.between) {
      const auto written = sandbox.call(c.between, c.arguments);
      ASSERT_TRUE(written.resolved) << written.text;
    }
    const auto loaded = sandbox.call("load_app_config");
    ASSERT_TRUE(loaded.resolved) << loaded.text;
    const auto config = Json::parse(loaded.text);
    EXPECT_EQ(config["theme"], c.theme);
    EXPECT_EQ(config["auth_token"].is_string(), c.token);

    const auto again = sandbox.call("load_app_config");
    ASSERT_TRUE(again.resolved) << again.text;
    EXPECT_NE(Json::parse(again.text)["theme"], "at-start") << "only the first load takes it";
  }
}

}  // namespace
}  // namespace lumeno::config
