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
// gives no token, not a failure. A file that still holds a token in clear
// text is made readable by its owner only.
std::expected<AppConfig, std::string> read_app_config_file(const std::filesystem::path& path,
                                                           const platform::SecretStore& secrets);

// read_app_config_file at app_config_path.
std::expected<AppConfig, std::string> read_app_config(const AppHandle& app,
                                                      const platform::SecretStore& secrets);

// Creates the application's configuration folder and its missing parents,
// each new one private to the user (0700), and narrows an existing folder
// to 0700. The error is the system's text.
std::expected<void, std::string> create_app_config_folder(const std::filesystem::path& folder);

// Writes the record's file at `path` with the token as null, leaving the
// secret store alone: creates the folder, then replaces the file (0600).
std::expected<void, std::string> write_app_config_text(const AppConfig& config,
                                                       const std::filesystem::path& path);

// Stores the record whole at `path`: the token goes into the secret store (or
// its entry is removed when the record has none), then the file is replaced
// with the token written as null. A token that cannot be stored still lets
// the other settings be saved; the save then fails with
// "Failed to store the sign-in token: {e}".
std::expected<void, std::string> write_app_config_file(const AppConfig& config,
                                                       const std::filesystem::path& path,
                                                       const platform::SecretStore& secrets);

// Signs the user out of the settings at `path`: removes the token from the
// secret store, then saves the settings without the token and the user's
// details. A token that cannot be removed fails with
// "Failed to remove the sign-in token: {e}" and changes nothing.
std::expected<void, std::string> forget_account(const std::filesystem::path& path,
                                                const platform::SecretStore& secrets);

// write_app_config_file at app_config_path.
std::expected<void, std::string> write_app_config(const AppConfig& config, const AppHandle& app,
                                                  const platform::SecretStore& secrets);

}  // namespace lumeno::config
