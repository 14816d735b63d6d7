#pragma once

// Stand-ins for the window layer: they record what the core sends to the page.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/app_states.h"
#include "lib/app_handle.h"
#include "lib/call_request.h"
#include "lib/channel.h"
#include "lib/events.h"

namespace lumeno::testing {

// How one call was answered.
struct CallAnswer {
  bool resolved = false;
  std::string text;  // the result JSON, or the rejection message
};

// Collects the answers of calls; a test waits for them by call.
class AnswerBook {
 public:
  // A responder that records into this book under `call`.
  std::unique_ptr<CallResponder> responder(std::string call);
  // Waits up to `limit` for the answer of `call`.
  std::optional<CallAnswer> wait_for(const std::string& call,
                                     std::chrono::milliseconds limit = std::chrono::seconds(10));
  std::size_t answer_count(const std::string& call);

 private:
  friend class RecordingResponder;
  void record(const std::string& call, CallAnswer answer);

  std::mutex mutex_;
  std::condition_variable changed_;
  std::multimap<std::string, CallAnswer> answers_;
};

class RecordingChannel : public Channel {
 public:
  explicit RecordingChannel(std::uint32_t id) : id_(id) {}
  std::uint32_t id() const override { return id_; }
  std::expected<void, std::string> send(std::string json_text) override;
  std::vector<std::string> messages();
  void close();  // later sends fail, as when the page dropped the channel

 private:
  const std::uint32_t id_;
  std::mutex mutex_;
  std::vector<std::string> messages_;
  bool closed_ = false;
};

class RecordingChannels : public ChannelOpener {
 public:
  std::shared_ptr<Channel> open_channel(std::uint32_t id) override;
  std::shared_ptr<RecordingChannel> channel(std::uint32_t id);

 private:
  std::mutex mutex_;
  std::map<std::uint32_t, std::shared_ptr<RecordingChannel>> channels_;
};

struct RecordedEvent {
  std::string name;
  std::string payload_json;
};

class RecordingEvents : public EventSink {
 public:
  std::expected<void, std::string> deliver(std::string_view name, std::string payload_json) override;
  std::vector<RecordedEvent> events();

 private:
  std::mutex mutex_;
  std::vector<RecordedEvent> events_;
};

// A whole application for headless tests: states, pool, recording sinks.
struct TestApp {
  explicit TestApp(platform::Environment environment = {})
      : handle(states, tasks, events, channels, std::move(environment)) {}
  // Tasks still running borrow the handle, which goes before the pool.
  ~TestApp() { tasks.shutdown(); }
  TestApp(const TestApp&) = delete;
  TestApp& operator=(const TestApp&) = delete;

  // Sinks first: they must outlive the states (a watcher emits from its own
  // thread until destroyed) and the pool (tasks send on channels).
  RecordingEvents events;
  RecordingChannels channels;
  AppStates states;
  TaskPool tasks;
  AppHandle handle;
};

}  // namespace lumeno::testing
