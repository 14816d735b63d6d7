#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "config/app_config.h"
#include "lib/app_handle.h"
#include "platform/secret_store.h"

namespace lumeno::config {

// "config.json" in the application's configuration folder, or in the current
// folder when the configuration folder cannot be resolved.
std::filesystem::path app_config_path(const AppHandle& app);

// The stored settings at `path`: the defaults when there is no file (nothing is
// created); otherwise the file's record, with the sign-in token from the
// secret store when the file holds none. A store that cannot be reached
// gives no token, not a failure.
std::expected<AppConfig, std::string> read_app_config_file(const std::filesystem::path& path,
                                                           const platform::SecretStore& secrets);

// read_app_config_file at app_config_path.
std::expected<AppConfig, std::string> read_app_config(const AppHandle& app,
                                                      const platform::SecretStore& secrets);

// Stores the record whole at `path`: the token goes into the secret store (or its entry
// is removed when the record has none), then the file is replaced with the
// token written as null. A token that cannot be stored fails the save before
// the file is touched.
std::expected<void, std::string> write_app_config_file(const AppConfig& config,
                                                       const std::filesystem::path& path,
                                                       const platform::SecretStore& secrets);

// write_app_config_file at app_config_path.
std::expected<void, std::string> write_app_config(const AppConfig& config, const AppHandle& app,
                                                  const platform::SecretStore& secrets);

}  // namespace lumeno::config
