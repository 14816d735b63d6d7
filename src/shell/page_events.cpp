/*
 * Keeps a mutex-guarded table of channels by event name and turns each application event into one
 * JSON message per channel registered for it.
 */
#include "shell/page_events.h"

#include <algorithm>

#include "lib/json.h"

namespace lumeno::shell {

std::uint32_t PageEvents::listen(std::string event, std::shared_ptr<Channel> handler) {
  std::lock_guard lock(mutex_);
  const std::uint32_t id = next_id_++;
  listeners_[std::move(event)].push_back(Listener{id, std::move(handler)});
  return id;
}

void PageEvents::unlisten(std::string_view event, std::uint32_t id) {
  std::lock_guard lock(mutex_);
  const auto found = listeners_.find(event);
  if (found == listeners_.end()) return;
  std::erase_if(found->second, [id](const Listener& listener) { return listener.id == id; });
  if (found->second.empty()) listeners_.erase(found);
}

void PageEvents::clear() {
  std::lock_guard lock(mutex_);
  // The id counter runs on, so an id held from the earlier page does not match a listener added
  // later.
  listeners_.clear();
}

std::expected<void, std::string> PageEvents::deliver(std::string_view name,
                                                     std::string payload_json) {
  // Sending works on a copy, outside the lock: a channel's send may wait for the page, and listen
  // or unlisten would wait with it. A listener removed after the copy still gets this event.
  std::vector<Listener> targets;
  {
    std::lock_guard lock(mutex_);
    const auto found = listeners_.find(name);
    if (found != listeners_.end()) targets = found->second;
  }
  const std::string prefix = R"({"event":)" + Json(std::string(name)).dump() + R"(,"id":)";
  for (const auto& listener : targets) {
    // A listener whose page is gone fails here; the others still get theirs.
    (void)listener.handler->send(prefix + std::to_string(listener.id) + R"(,"payload":)" +
                                 payload_json + "}");
  }
  return {};
}

}  // namespace lumeno::shell
