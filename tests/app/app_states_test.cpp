#include <gtest/gtest.h>

#include "app/app_states.h"

namespace lumeno {
namespace {

// The core finds each state by its type alone; every type the program holds
// must lead to its own member.
TEST(AppStates, EachStateIsFoundByItsType) {
  AppStates states;
  ManagedStates& seen = states;
  EXPECT_EQ(&seen.get<CompileState>(), &states.compile);
  EXPECT_EQ(&seen.get<InstallState>(), &states.install);
  EXPECT_EQ(&seen.get<WatcherState>(), &states.watcher);
  EXPECT_EQ(&seen.get<LspState>(), &states.lsp);
  EXPECT_EQ(&seen.get<updater::UpdaterState>(), &states.updater);
  EXPECT_EQ(&seen.get<config::SettingsState>(), &states.settings);
}

struct NotHeld {};

TEST(AppStatesDeathTest, AskingForAStateNotHeldStopsTheProgram) {
  AppStates states;
  ManagedStates& seen = states;
  EXPECT_DEATH(seen.get<NotHeld>(), "a state the program does not manage");
}

}  // namespace
}  // namespace lumeno
