#pragma once

#include <expected>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "config/record_reader.h"
#include "lib/json.h"

namespace lumeno::config {

// The per-user settings, kept for the front end, which alone interprets them.
struct AppConfig {
  std::optional<std::string> texlive_path;
  std::string theme = "dark";
  std::vector<std::string> recent_projects;
  // Lives in the secret store; the file holds null in its place.
  std::optional<std::string> auth_token;
  std::optional<std::string> user_name;
  std::optional<std::string> user_email;
  std::optional<std::string> user_image;
  std::optional<std::string> preferred_model;

  bool operator==(const AppConfig&) const = default;
};

constexpr auto record_shape(std::type_identity<AppConfig>) {
  return make_shape<AppConfig>(
      "struct AppConfig", Field{"texlive_path", &AppConfig::texlive_path},
      Field{"theme", &AppConfig::theme}, Field{"recent_projects", &AppConfig::recent_projects},
      Field{"auth_token", &AppConfig::auth_token}, Field{"user_name", &AppConfig::user_name},
      Field{"user_email", &AppConfig::user_email}, Field{"user_image", &AppConfig::user_image},
      Field{"preferred_model", &AppConfig::preferred_model});
}

void to_json(RecordJson& json, const AppConfig& config);

// The `config` argument of save_app_config.
std::expected<AppConfig, std::string> read_record(const Json& value,
                                                  std::type_identity<AppConfig>);

// The settings file's text: every field in declaration order, the sign-in
// token written as null whatever the record holds.
std::expected<std::string, std::string> app_config_file_text(const AppConfig& config);

}  // namespace lumeno::config
