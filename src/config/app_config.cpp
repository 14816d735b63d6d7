#include "config/app_config.h"

#include "config/pretty_json.h"

namespace lumeno::config {

void to_json(RecordJson& json, const AppConfig& config) {
  json = RecordJson::object();
  json["texlive_path"] = config.texlive_path;
  json["theme"] = config.theme;
  json["recent_projects"] = config.recent_projects;
  json["auth_token"] = config.auth_token;
  json["user_name"] = config.user_name;
  json["user_email"] = config.user_email;
  json["user_image"] = config.user_image;
  json["preferred_model"] = config.preferred_model;
}

std::expected<AppConfig, std::string> read_record(const Json& value,
                                                  std::type_identity<AppConfig>) {
  return read_record_value<AppConfig>(value);
}

std::expected<std::string, std::string> app_config_file_text(const AppConfig& config) {
  AppConfig without_token = config;
  without_token.auth_token.reset();
  return to_pretty_json(RecordJson(without_token));
}

}  // namespace lumeno::config
