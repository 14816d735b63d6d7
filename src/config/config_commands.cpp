/*
 * Registers the four settings commands and starts the early read of the application settings.
 * Loading takes that early result if it is still there and otherwise reads afresh; saving discards
 * it and writes under the shared lock. The project commands use neither and go straight to their
 * file functions.
 */
#include "config/config_commands.h"

#include <mutex>
#include <string>
#include <utility>

#include "config/app_config_file.h"
#include "config/project_config_file.h"
#include "config/settings_state.h"

namespace lumeno {

using config::AppConfig;
using config::ProjectConfig;

std::vector<CommandRow> config_command_rows() {
  return {
      make_command(
          "load_app_config",
          [](AppHandle& app) {
            auto& settings = app.states().get<config::SettingsState>();
            if (auto first = settings.first_read.take()) return std::move(*first);
            return config::read_app_config(app, settings.secrets);
          },
          App{}),
      make_command(
          "save_app_config",
          [](const AppConfig& record, AppHandle& app) {
            const auto held = app.saves().hold();
            auto& settings = app.states().get<config::SettingsState>();
            std::lock_guard hold(settings.write_lock);
            // Dropped before the write, so a load that follows this save cannot be handed settings
            // read before it.
            settings.first_read.drop();
            return config::write_app_config(record, app, settings.secrets);
          },
          Arg<AppConfig>{"config"}, App{}),
      make_command("load_project_config", &config::load_project_config,
                   PathArg<std::string>{"projectRoot"}),
      make_command("save_project_config", &config::save_project_config,
                   PathArg<std::string>{"projectRoot"},
                   Arg<ProjectConfig>{"config"}),
  };
}

void begin_first_app_config_read(AppHandle& app) {
  auto& settings = app.states().get<config::SettingsState>();
  // The task keeps references to both, so they must outlive the read.
  settings.first_read.begin(app.tasks(),
                            [&app, &settings] { return config::read_app_config(app, settings.secrets); });
}

}  // namespace lumeno
