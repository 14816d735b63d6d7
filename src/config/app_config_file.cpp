#include "config/app_config_file.h"

#include "config/settings_file.h"
#include "platform/file_io.h"
#include "platform/os_error.h"

namespace lumeno::config {
namespace {

// The settings hold the user's identity: only the user may list the folder
// or read the file.
constexpr unsigned kFolderMode = 0700;
constexpr unsigned kFileMode = 0600;

std::unexpected<std::string> failure(std::string_view phrase, const std::string& error) {
  return std::unexpected(std::string(phrase) + ": " + error);
}

// Only the user may change or read what the file holds.
void make_private(const std::filesystem::path& file) {
  (void)platform::set_permissions(file, kFileMode);
}

}  // namespace

std::expected<void, std::string> create_app_config_folder(const std::filesystem::path& folder) {
  if (auto created = create_settings_folder(folder, kFolderMode); !created) return created;
  if (folder.empty()) return {};
  // A folder made before (by an older version, or by hand) is narrowed too.
  if (auto narrowed = platform::set_permissions(folder, kFolderMode); !narrowed) {
    return std::unexpected(platform::os_error_text(narrowed.error()));
  }
  return {};
}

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
  // counts; the next save moves it into the store. Until then, no one else
  // may read it.
  if (config->auth_token) {
    make_private(path);
  } else {
    auto stored = secrets.lookup();
    if (stored) config->auth_token = std::move(*stored);
  }
  return config;
}

std::expected<void, std::string> write_app_config_text(const AppConfig& config,
                                                       const std::filesystem::path& path) {
  if (auto created = create_app_config_folder(path.parent_path()); !created) {
    return failure("Failed to create config dir", created.error());
  }
  auto text = app_config_file_text(config);
  if (!text) return failure("Failed to serialize config", text.error());
  if (auto written = replace_settings_file(path, *text, kFileMode, ReadOnlyFile::Replace);
      !written) {
    return failure("Failed to write config", written.error());
  }
  return {};
}

std::expected<void, std::string> write_app_config_file(const AppConfig& config,
                                                       const std::filesystem::path& path,
                                                       const platform::SecretStore& secrets) {
  if (auto created = create_app_config_folder(path.parent_path()); !created) {
    return failure("Failed to create config dir", created.error());
  }
  std::expected<void, std::string> token_kept;
  if (config.auth_token) {
    if (auto stored = secrets.store(*config.auth_token); !stored) {
      token_kept = failure("Failed to store the sign-in token", stored.error());
    }
  } else {
    // Without a reachable store there is nothing of ours in it to remove,
    // or nothing we could do about it: the settings are saved all the same,
    // so a machine without a secret store can still keep its settings.
    (void)secrets.clear();
  }
  // The other settings are saved whether or not the token could be: the
  // token itself never goes into the file.
  if (auto written = write_app_config_text(config, path); !written) return written;
  return token_kept;
}

std::expected<void, std::string> forget_account(const std::filesystem::path& path,
                                                const platform::SecretStore& secrets) {
  auto config = read_app_config_file(path, secrets);
  if (!config) return std::unexpected(std::move(config.error()));
  // A token left in the store would sign the user in again at the next start.
  if (auto cleared = secrets.clear(); !cleared) {
    return failure("Failed to remove the sign-in token", cleared.error());
  }
  config->auth_token.reset();
  config->user_name.reset();
  config->user_email.reset();
  config->user_image.reset();
  return write_app_config_text(*config, path);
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
