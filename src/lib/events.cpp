/*
 * Checks an event's name, then writes its payload as compact JSON, and only then hands both to the
 * sink, so a failure in either earlier step delivers nothing.
 */
#include "lib/events.h"

#include <algorithm>

namespace lumeno {

bool is_valid_event_name(std::string_view name) {
  const auto allowed = [](char c) {
    // Explicit ranges keep the answer independent of the locale, unlike isalnum().
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '-' || c == '/' || c == ':' || c == '_';
  };
  // all_of() is true for an empty range, so an empty name needs its own test.
  return !name.empty() && std::all_of(name.begin(), name.end(), allowed);
}

std::expected<void, std::string> emit_event(EventSink& sink, std::string_view name,
                                            const Json& payload) {
  if (!is_valid_event_name(name)) {
    return std::unexpected("Event name must include only alphanumeric characters, `-`, `/`, "
                           "`:` and `_`: " + std::string(name));
  }
  auto text = to_compact_json(payload);
  if (!text) return std::unexpected(text.error());
  return sink.deliver(name, std::move(*text));
}

}  // namespace lumeno
