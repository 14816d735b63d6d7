#pragma once

#include <expected>
#include <string>
#include <utility>
#include <variant>

#include "lib/channel.h"
#include "lib/json.h"

namespace lumeno {

// A family of progress messages is a std::variant of records, one per kind,
// each written as compact JSON by an overload
//   RecordJson tagged(const Kind&)
// that puts "type" with the kind's name first, then the fields in the order
// declared; an absent value is null, never a missing key. Overloads are passed
// in as `Tagged`, a callable that takes every kind.
template <typename Tagged, typename... Kinds>
std::expected<std::string, std::string> progress_message_json(
    Tagged tagged, const std::variant<Kinds...>& message) {
  return std::visit([&](const auto& kind) { return to_compact_json(tagged(kind)); }, message);
}

// Hands a written message to the channel. One that cannot be written or
// delivered (the page dropped the channel) is lost without a trace: the run it
// reports on goes on, a lost progress message never stops it.
inline void send_progress_message(Channel& channel, std::expected<std::string, std::string> text) {
  if (!text) return;
  (void)channel.send(std::move(*text));
}

}  // namespace lumeno
