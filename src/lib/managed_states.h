#pragma once

#include "commands/compile/compile_state.h"
#include "commands/lsp/lsp_state.h"
#include "commands/texlive/install_state.h"
#include "commands/updater/updater_state.h"
#include "config/settings_state.h"
#include "watcher/watcher_state.h"

namespace lumeno {

// The program's managed states: one value of each type for the whole run,
// created in this order before the first call can arrive and lent to every
// command that names it. One member per type, so a type cannot be registered
// twice.
struct ManagedStates {
  CompileState compile;
  InstallState install;
  WatcherState watcher;
  LspState lsp;
  // The update found by the last check; reached by the window layer's
  // updater plugin (app.states().updater), not as a managed state.
  updater::UpdaterState updater;
  // The application settings' write lock and secret store; reached through
  // the application handle (app.states().settings), not as a managed state.
  config::SettingsState settings;

  template <typename State>
  State& get() {
    if constexpr (std::is_same_v<State, CompileState>) return compile;
    else if constexpr (std::is_same_v<State, InstallState>) return install;
    else if constexpr (std::is_same_v<State, WatcherState>) return watcher;
    else if constexpr (std::is_same_v<State, LspState>) return lsp;
    else static_assert(sizeof(State) == 0, "not a managed state");
  }
};

}  // namespace lumeno
