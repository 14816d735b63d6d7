#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "lib/json.h"

namespace lumeno {

// Where application events go: every listener of the application. The window
// layer implements it (delivery on the GTK thread); tests record.
// deliver() may be called from any thread.
class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual std::expected<void, std::string> deliver(std::string_view name,
                                                   std::string payload_json) = 0;
};

// Event names are non-empty and made of ASCII letters, digits, "-", "/", ":"
// and "_".
bool is_valid_event_name(std::string_view name);

// Sends an application event to every listener. A bad name fails without
// sending; every failure is returned and may be ignored.
std::expected<void, std::string> emit_event(EventSink& sink, std::string_view name,
                                            const Json& payload);

}  // namespace lumeno
