#include "config/config_commands.h"

#include <mutex>
#include <string>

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
            return config::read_app_config(app,
                                           app.states().get<config::SettingsState>().secrets);
          },
          App{}),
      make_command(
          "save_app_config",
          [](const AppConfig& record, AppHandle& app) {
            auto& settings = app.states().get<config::SettingsState>();
            std::lock_guard hold(settings.write_lock);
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

}  // namespace lumeno
