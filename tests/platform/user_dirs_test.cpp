/*
 * Checks how the home, config and documents folders are derived from HOME and XDG_CONFIG_HOME, and
 * how the app's own config folder follows from them. Tables of variables are turned into an
 * Environment by environment_with; the first test hands it straight to the lookup functions, the
 * second to a TestApp whose handle is asked.
 */
#include "platform/user_dirs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lib/app_handle.h"
#include "support/recording_sinks.h"

namespace lumeno::platform {
namespace {

using Path = std::optional<std::filesystem::path>;
using Variables = std::vector<std::pair<std::string, std::string>>;

// Variables missing from the list stay unset, so a row can tell an unset variable from an empty
// one.
Environment environment_with(const Variables& variables) {
  Environment environment;
  for (const auto& [name, value] : variables) environment.set(name, value);
  return environment;
}

// An empty optional means that no folder can be given, and it must not be confused with an empty
// path.
struct DirsCase {
  const char* name;
  Variables variables;
  Path home;
  Path config;
  Path documents;
};

// A relative or empty value cannot be trusted: resolved against whatever the
// working folder is, it would scatter settings around the disk.
TEST(UserDirs, ResolveFromAbsoluteVariablesOnly) {
  // The config folder does not depend on HOME when XDG_CONFIG_HOME is absolute: with /cfg alone it
  // is /cfg, while home and documents have nothing to build on.
  const std::vector<DirsCase> cases = {
      {"nothing set", {}, std::nullopt, std::nullopt, std::nullopt},
      {"HOME only", {{"HOME", "/home/ada"}}, "/home/ada", "/home/ada/.config",
       "/home/ada/Documents"},
      {"XDG_CONFIG_HOME wins", {{"HOME", "/home/ada"}, {"XDG_CONFIG_HOME", "/cfg"}}, "/home/ada",
       "/cfg", "/home/ada/Documents"},
      {"relative XDG_CONFIG_HOME ignored", {{"HOME", "/home/ada"}, {"XDG_CONFIG_HOME", "cfg"}},
       "/home/ada", "/home/ada/.config", "/home/ada/Documents"},
      {"empty XDG_CONFIG_HOME ignored", {{"HOME", "/home/ada"}, {"XDG_CONFIG_HOME", ""}},
       "/home/ada", "/home/ada/.config", "/home/ada/Documents"},
      {"XDG_CONFIG_HOME without HOME", {{"XDG_CONFIG_HOME", "/cfg"}}, std::nullopt, "/cfg",
       std::nullopt},
      {"relative HOME", {{"HOME", "ada"}}, std::nullopt, std::nullopt, std::nullopt},
      {"empty HOME", {{"HOME", ""}}, std::nullopt, std::nullopt, std::nullopt},
      {"nothing absolute", {{"HOME", "ada"}, {"XDG_CONFIG_HOME", "./cfg"}}, std::nullopt,
       std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto environment = environment_with(c.variables);
    EXPECT_EQ(home_dir(environment), c.home);
    EXPECT_EQ(config_home(environment), c.config);
    EXPECT_EQ(documents_dir(environment), c.documents);
  }
}

// Holds either the path or the error text, so one comparison covers both outcomes.
struct AppDirCase {
  const char* name;
  Variables variables;
  std::expected<std::filesystem::path, std::string> expected;
};

TEST(AppConfigDir, IsTheConfigFolderJoinedWithTheAppIdentifier) {
  const std::vector<AppDirCase> cases = {
      {"from HOME", {{"HOME", "/home/ada"}}, "/home/ada/.config/app.lumeno.desktop"},
      {"from XDG_CONFIG_HOME", {{"HOME", "/home/ada"}, {"XDG_CONFIG_HOME", "/cfg"}},
       "/cfg/app.lumeno.desktop"},
      {"nothing set", {}, std::unexpected(std::string("unknown path"))},
      {"nothing absolute", {{"HOME", "ada"}, {"XDG_CONFIG_HOME", "cfg"}},
       std::unexpected(std::string("unknown path"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The environment goes in through the constructor, so each row needs an app of its own.
    lumeno::testing::TestApp app(environment_with(c.variables));
    EXPECT_EQ(app.handle.app_config_dir(), c.expected);
  }
}

}  // namespace
}  // namespace lumeno::platform
