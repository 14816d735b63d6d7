#include "shell/page_channels.h"

#include <atomic>
#include <string>
#include <utility>

#include "shell/gtk_thread.h"

namespace lumeno::shell {
namespace {

class PageChannel final : public Channel, public std::enable_shared_from_this<PageChannel> {
 public:
  PageChannel(std::uint32_t id, std::uint64_t page, UiQueue& ui, PageConnection& connection)
      : id_(id), page_(page), ui_(ui), connection_(connection) {}

  std::uint32_t id() const override { return id_; }

  std::expected<void, std::string> send(std::string json_text) override {
    if (closed_.load()) return std::unexpected("the page is gone");
    ui_.post([channel = shared_from_this(), json = std::move(json_text)] { channel->deliver(json); });
    return {};
  }

 private:
  void deliver(const std::string& json) {
    expect_gtk_thread("PageChannel::deliver");
    if (page_ != connection_.page() || !connection_.deliver(id_, json)) closed_.store(true);
  }

  std::uint32_t id_;
  std::uint64_t page_;
  UiQueue& ui_;
  PageConnection& connection_;
  std::atomic<bool> closed_{false};
};

}  // namespace

std::shared_ptr<Channel> PageChannels::open_channel(std::uint32_t id) {
  if (id == 0) return nullptr;
  return std::make_shared<PageChannel>(id, page_.page(), ui_, page_);
}

}  // namespace lumeno::shell
