#include "config/app_config_file.h"

#include "config/settings_file.h"

namespace lumeno::config {
namespace {

// The settings hold the user's identity: only the user may list the folder
// or read the file.
constexpr unsigned kFolderMode = 0700;
constexpr unsigned kFileMode = 0600;

std::unexpected<std::string> failure(std::string_view phrase, const std::string& error) {
  return std::unexpected(std::string(phrase) + ": " + error);
}

}  // namespace

std::filesystem::path app_config_path(const AppHandle& app) {
  auto folder = app.app_config_dir();
  if (!folder) return "config.json";
  return *folder / "config.json";
}

std::expected<AppConfig, std::string> read_app_config_file(const std::filesystem::path& path,
                                                           const platform::SecretStore& secrets) {
  auto text = read_settings_text(path);
  if (!text) return failure("Failed to read config", text.error());
  if (!*text) return AppConfig{};
  auto config = read_record_text<AppConfig>(**text);
  if (!config) return failure("Failed to parse config", config.error());
  // A token the file still holds as text (from before the store kept it)
  // counts; the next save moves it into the store.
  if (!config->auth_token) {
    auto stored = secrets.lookup();
    if (stored) config->auth_token = std::move(*stored);
  }
  return config;
}

std::expected<void, std::string> write_app_config_file(const AppConfig& config,
                                                       const std::filesystem::path& path,
                                                       const platform::SecretStore& secrets) {
  if (auto created = create_settings_folder(path.parent_path(), kFolderMode); !created) {
    return failure("Failed to create config dir", created.error());
  }
  if (config.auth_token) {
    if (auto stored = secrets.store(*config.auth_token); !stored) {
      return failure("Failed to store the sign-in token", stored.error());
    }
  } else {
    // Without a reachable store there is nothing of ours in it to remove,
    // or nothing we could do about it: the settings are saved all the same,
    // so a machine without a secret store can still keep its settings.
    (void)secrets.clear();
  }
  auto text = app_config_file_text(config);
  if (!text) return failure("Failed to serialize config", text.error());
  if (auto written = replace_settings_file(path, *text, kFileMode); !written) {
    return failure("Failed to write config", written.error());
  }
  return {};
}

std::expected<AppConfig, std::string> read_app_config(const AppHandle& app,
                                                      const platform::SecretStore& secrets) {
  return read_app_config_file(app_config_path(app), secrets);
}

std::expected<void, std::string> write_app_config(const AppConfig& config, const AppHandle& app,
                                                  const platform::SecretStore& secrets) {
  return write_app_config_file(config, app_config_path(app), secrets);
}

}  // namespace lumeno::config
