#include "commands/auth/sign_out.h"

#include <mutex>

#include "config/app_config_file.h"
#include "config/settings_state.h"

namespace lumeno {

std::expected<void, std::string> sign_out(AppHandle& app) {
  // A settings write like any other: the program's end waits for it.
  const auto saving = app.saves().hold();
  auto& settings = app.states().get<config::SettingsState>();
  // Held from the load to the save, so a save in between is not undone.
  std::lock_guard hold(settings.write_lock);
  settings.first_read.drop();
  return config::forget_account(config::app_config_path(app), settings.secrets);
}

}  // namespace lumeno
