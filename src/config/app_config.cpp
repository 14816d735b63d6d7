/*
 * Connects `AppConfig` to the generic record reader and writer, which work from its record shape,
 * and makes the settings file's text.
 */
#include "config/app_config.h"

#include "config/pretty_json.h"
#include "config/record_writer.h"

namespace lumeno::config {

void to_json(RecordJson& json, const AppConfig& config) { write_record_fields(json, config); }

std::expected<AppConfig, std::string> read_record(const Json& value,
                                                  std::type_identity<AppConfig>) {
  return read_record_value<AppConfig>(value);
}

std::expected<std::string, std::string> app_config_file_text(const AppConfig& config) {
  // Works on a copy, so the caller's record keeps its token.
  AppConfig without_token = config;
  without_token.auth_token.reset();
  return to_pretty_json(RecordJson(without_token));
}

}  // namespace lumeno::config
