/*
 * Checks two ways of handling variables without touching the process. An Environment starts empty
 * or as a copy from current(), and its set, remove and get work on that copy alone.
 * EnvironmentChanges holds edits until apply_to carries them out on an Environment, so the same
 * edits can be prepared before the variables they act on are known.
 */
#include "platform/environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace lumeno::platform {
namespace {

TEST(Environment, HoldsItsOwnCopyOfTheVariables) {
  const char* path = std::getenv("PATH");
  ASSERT_NE(path, nullptr);

  Environment copy = Environment::current();
  EXPECT_EQ(copy.get("PATH"), std::string(path));
  copy.set("PATH", "/changed");
  copy.set("LUMENO_TEST_ONLY_IN_COPY", "1");
  EXPECT_EQ(copy.get("PATH"), "/changed");
  // The program's own environment is never touched.
  EXPECT_STREQ(std::getenv("PATH"), path);
  EXPECT_EQ(std::getenv("LUMENO_TEST_ONLY_IN_COPY"), nullptr);
}

TEST(Environment, EmptyValueIsSetAndRemovingAnUnknownNameIsHarmless) {
  Environment environment;
  EXPECT_EQ(environment.get("A"), std::nullopt);
  environment.set("A", "");
  EXPECT_EQ(environment.get("A"), "");
  environment.remove("NEVER_SET");
  environment.remove("A");
  EXPECT_EQ(environment.get("A"), std::nullopt);
  EXPECT_TRUE(environment.entries().empty());
}

TEST(Environment, EntriesAreNameEqualsValue) {
  Environment environment;
  environment.set("B", "x=y z");
  environment.set("A", "");
  // B was set first but A is expected first, so the order is by name and not by insertion. Only
  // the first equals sign separates name from value: "B=x=y z" still holds the value "x=y z".
  const std::vector<std::string> expected = {"A=", "B=x=y z"};
  EXPECT_EQ(environment.entries(), expected);
}

struct ChangeCase {
  const char* name;
  EnvironmentChanges changes;
  std::optional<std::string> value_of_v;  // V starts out as "old"
};

TEST(EnvironmentChanges, LaterChangesWin) {
  const std::vector<ChangeCase> cases = {
      {"none", EnvironmentChanges(), "old"},
      {"set", EnvironmentChanges().set("V", "new"), "new"},
      {"remove", EnvironmentChanges().remove("V"), std::nullopt},
      {"set then remove", EnvironmentChanges().set("V", "new").remove("V"), std::nullopt},
      {"remove then set", EnvironmentChanges().remove("V").set("V", "back"), "back"},
      {"set twice", EnvironmentChanges().set("V", "1").set("V", "2"), "2"},
      {"another name only", EnvironmentChanges().set("W", "w").remove("X"), "old"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Environment environment;
    environment.set("V", "old");
    c.changes.apply_to(environment);
    EXPECT_EQ(environment.get("V"), c.value_of_v);
    // A removal counts as a change too, even of a name the environment does not hold, so empty()
    // is true for the untouched case alone.
    EXPECT_EQ(c.changes.empty(), std::string(c.name) == "none");
  }
}

}  // namespace
}  // namespace lumeno::platform
