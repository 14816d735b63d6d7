#pragma once

#include <cstdint>
#include <memory>

#include "lib/app_handle.h"
#include "shell/page_connection.h"
#include "shell/ui_queue.h"

namespace lumeno::shell {

// Channels to the page: each message is handed to the GTK thread in send
// order and delivered only to the page that was showing when the channel was
// opened; a later page never receives it. Both references outlive every
// channel (the window layer owns them for the whole run).
class PageChannels final : public ChannelOpener {
 public:
  PageChannels(UiQueue& ui, PageConnection& page) : ui_(ui), page_(page) {}

  // May be called from any thread.
  std::shared_ptr<Channel> open_channel(std::uint32_t id) override;

 private:
  UiQueue& ui_;
  PageConnection& page_;
};

}  // namespace lumeno::shell
