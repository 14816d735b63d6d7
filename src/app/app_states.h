#pragma once

#include "commands/compile/compile_state.h"
#include "commands/lsp/lsp_state.h"
#include "commands/texlive/install_state.h"
#include "commands/updater/updater_state.h"
#include "config/settings_state.h"
#include "lib/managed_states.h"
#include "watcher/watcher_state.h"

namespace lumeno {

// The program's managed states: one value of each type for the whole run,
// created in this order before the first call can arrive and lent to every
// command that names it. One member per type, so a type cannot be held twice.
struct AppStates final : ManagedStates {
  CompileState compile;
  InstallState install;
  WatcherState watcher;
  LspState lsp;
  // The update found by the last check; reached by the window layer's
  // updater plugin.
  updater::UpdaterState updater;
  // The application settings' write lock and secret store.
  config::SettingsState settings;

  void stop_running_work(TaskPool& tasks) override;

 private:
  void* find(StateKey key) override;

  // Calls `visit` with each state, in the order of the members.
  template <typename Visit>
  void for_each_state(Visit visit) {
    visit(compile);
    visit(install);
    visit(watcher);
    visit(lsp);
    visit(updater);
    visit(settings);
  }
};

}  // namespace lumeno
