#include "shell/page_channels.h"

#include <glib.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <utility>

#include "lib/transit_gate.h"
#include "shell/gtk_thread.h"

namespace lumeno::shell {
namespace {

// How many of one channel's messages may be on their way to the page (queued
// for the GTK thread, waiting for an evaluation, or in one the page has not
// finished) before its sender waits. A compile that prints without end then
// runs at the page's pace instead of queueing gigabytes in both processes and
// holding a click behind minutes of messages; a run's few thousand lines of
// an ordinary log never wait.
constexpr std::size_t kMessagesInTransit = 8192;
// A page that finishes nothing for this long is not waited for any more.
constexpr std::chrono::milliseconds kPatience{5000};

class PageChannel final : public Channel, public std::enable_shared_from_this<PageChannel> {
 public:
  PageChannel(std::uint32_t id, std::uint64_t page, UiQueue& ui, PageConnection& connection)
      : id_(id), page_(page), ui_(ui), connection_(connection) {}

  std::uint32_t id() const override { return id_; }

  std::expected<void, std::string> send(std::string json_text) override {
    if (closed_.load()) return std::unexpected("the page is gone");
    // The GTK thread is what lets messages leave: it must never wait for them.
    if (!g_main_context_is_owner(g_main_context_default())) gate_->wait_for_room(kPatience);
    ui_.post([channel = shared_from_this(), json = std::move(json_text),
              ticket = gate_->enter()] mutable { channel->deliver(json, std::move(ticket)); });
    return {};
  }

 private:
  void deliver(const std::string& json, TransitTicket ticket) {
    expect_gtk_thread("PageChannel::deliver");
    if (page_ != connection_.page() || !connection_.deliver(id_, json, std::move(ticket))) {
      closed_.store(true);
      gate_->open_for_good();
    }
  }

  std::uint32_t id_;
  std::uint64_t page_;
  UiQueue& ui_;
  PageConnection& connection_;
  std::atomic<bool> closed_{false};
  std::shared_ptr<TransitGate> gate_ = std::make_shared<TransitGate>(kMessagesInTransit);
};

}  // namespace

std::shared_ptr<Channel> PageChannels::open_channel(std::uint32_t id) {
  if (id == 0) return nullptr;
  return std::make_shared<PageChannel>(id, page_.page(), ui_, page_);
}

}  // namespace lumeno::shell
