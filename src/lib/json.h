#pragma once

#include <expected>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

// An absent optional value is written as null, and null reads as absent.
namespace nlohmann {
template <typename T>
struct adl_serializer<std::optional<T>> {
  template <typename BasicJson>
  static void to_json(BasicJson& json, const std::optional<T>& value) {
    if (value) {
      json = *value;
    } else {
      json = nullptr;
    }
  }
  template <typename BasicJson>
  static void from_json(const BasicJson& json, std::optional<T>& value) {
    if (json.is_null()) {
      value.reset();
    } else {
      value = json.template get<T>();
    }
  }
};
}  // namespace nlohmann

namespace lumeno {

// JSON built at run time: objects keep their members in ascending byte order
// of their keys.
using Json = nlohmann::json;
// Records with fixed fields: members keep their declaration order.
using RecordJson = nlohmann::ordered_json;

// Compact JSON text (no blanks, no line breaks). Fails with the writer's message
// when a string is not valid UTF-8.
template <typename JsonValue>
std::expected<std::string, std::string> to_compact_json(const JsonValue& value) {
  try {
    return value.dump();
  } catch (const nlohmann::json::exception& error) {
    return std::unexpected(std::string(error.what()));
  }
}

}  // namespace lumeno
