#include "commands/auth/sign_out.h"

#include <mutex>

#include "config/app_config_file.h"
#include "config/settings_state.h"

namespace lumeno::auth {

std::expected<void, std::string> sign_out(AppHandle& app) {
  auto& settings = app.states().settings;
  // Held from the load to the save, so a save in between is not undone.
  std::lock_guard hold(settings.write_lock);
  auto config = config::read_app_config(app, settings.secrets);
  if (!config) return std::unexpected(std::move(config.error()));
  config->auth_token.reset();
  config->user_name.reset();
  config->user_email.reset();
  config->user_image.reset();
  return config::write_app_config(*config, app, settings.secrets);
}

}  // namespace lumeno::auth
