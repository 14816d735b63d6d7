/*
 * Stands in for the receiving side of calls, channels and events by storing what arrives for a
 * test to read later. A responder writes its answer into the AnswerBook under the call's name, and
 * wait_for blocks until that answer is there or the limit passes. State is guarded by a mutex, and
 * readers get copies.
 */
#include "support/recording_sinks.h"

namespace lumeno::testing {

// Keeps a reference to the book, so the book must outlive the responders it hands out.
class RecordingResponder : public CallResponder {
 public:
  RecordingResponder(AnswerBook& book, std::string call) : book_(book), call_(std::move(call)) {}
  void resolve(std::string result_json) override {
    book_.record(call_, CallAnswer{true, std::move(result_json)});
  }
  void reject(std::string message) override {
    book_.record(call_, CallAnswer{false, std::move(message)});
  }

 private:
  AnswerBook& book_;
  std::string call_;
};

std::unique_ptr<CallResponder> AnswerBook::responder(std::string call) {
  return std::make_unique<RecordingResponder>(*this, std::move(call));
}

void AnswerBook::record(const std::string& call, CallAnswer answer) {
  {
    std::lock_guard lock(mutex_);
    // emplace does not overwrite an answer already stored for the same call.
    answers_.emplace(call, std::move(answer));
  }
  // Notifies after the lock is released, so a woken waiter can take it at once.
  changed_.notify_all();
}

std::optional<CallAnswer> AnswerBook::wait_for(const std::string& call,
                                               std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  // The condition is checked before sleeping, so an answer recorded earlier is returned without
  // waiting.
  if (!changed_.wait_for(lock, limit, [&] { return answers_.contains(call); })) return std::nullopt;
  return answers_.find(call)->second;
}

std::size_t AnswerBook::answer_count(const std::string& call) {
  std::lock_guard lock(mutex_);
  return answers_.count(call);
}

std::expected<void, std::string> RecordingChannel::send(std::string json_text) {
  std::lock_guard lock(mutex_);
  // After close, messages are refused and not stored.
  if (closed_) return std::unexpected(std::string("channel closed"));
  messages_.push_back(std::move(json_text));
  return {};
}

std::vector<std::string> RecordingChannel::messages() {
  std::lock_guard lock(mutex_);
  return messages_;
}

void RecordingChannel::close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
}

// Takes no lock itself, because channel does.
std::shared_ptr<Channel> RecordingChannels::open_channel(std::uint32_t id) {
  return channel(id);
}

std::shared_ptr<RecordingChannel> RecordingChannels::channel(std::uint32_t id) {
  std::lock_guard lock(mutex_);
  // The first request creates the channel and later ones share it, whichever side asks first.
  auto& slot = channels_[id];
  if (!slot) slot = std::make_shared<RecordingChannel>(id);
  return slot;
}

std::expected<void, std::string> RecordingEvents::deliver(std::string_view name,
                                                          std::string payload_json) {
  std::lock_guard lock(mutex_);
  events_.push_back(RecordedEvent{std::string(name), std::move(payload_json)});
  return {};
}

std::vector<RecordedEvent> RecordingEvents::events() {
  std::lock_guard lock(mutex_);
  return events_;
}

}  // namespace lumeno::testing
