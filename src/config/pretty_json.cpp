/*
 * Renders a record's JSON as indented text, turning the library's exception into an error value.
 */
#include "config/pretty_json.h"

namespace lumeno::config {

std::expected<std::string, std::string> to_pretty_json(const RecordJson& value) {
  try {
    return value.dump(2);
  } catch (const nlohmann::json::exception& error) {
    return std::unexpected(std::string(error.what()));
  }
}

}  // namespace lumeno::config
