#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "lib/channel.h"
#include "lib/events.h"

namespace lumeno::shell {

// The page's event listeners and the delivery of application events to them.
// A listener is a channel the page registered for one event name; each event
// reaches it as {"event":name,"id":listener id,"payload":payload}. Any thread.
class PageEvents final : public EventSink {
 public:
  std::uint32_t listen(std::string event, std::shared_ptr<Channel> handler);
  void unlisten(std::string_view event, std::uint32_t id);
  // The page was replaced: its listeners went with it.
  void clear();

  std::expected<void, std::string> deliver(std::string_view name,
                                           std::string payload_json) override;

 private:
  struct Listener {
    std::uint32_t id;
    std::shared_ptr<Channel> handler;
  };

  std::mutex mutex_;
  std::uint32_t next_id_ = 1;
  std::map<std::string, std::vector<Listener>, std::less<>> listeners_;
};

}  // namespace lumeno::shell
