#pragma once

// Helpers of the folder watcher suites: a log of reported batches that a test
// can wait on, and an application whose "file-changed" events feed such a log.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_states.h"
#include "lib/app_handle.h"
#include "lib/events.h"
#include "lib/task_pool.h"
#include "support/recording_sinks.h"

namespace lumeno::watch_test {

// Long enough that only a fault exhausts it; the debounce is 500 ms.
inline constexpr std::chrono::milliseconds kPatience{5'000};

// The batches of changed paths reported so far, in the order they came.
class BatchLog {
 public:
  void record(std::vector<std::string> paths) {
    {
      std::lock_guard lock(mutex_);
      batches_.push_back(std::move(paths));
    }
    changed_.notify_all();
  }

  // Waits until every one of `paths` has been reported; false when kPatience
  // runs out first.
  bool wait_for_all(const std::vector<std::string>& paths) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kPatience, [&] {
      return std::all_of(paths.begin(), paths.end(),
                         [&](const std::string& path) { return reported_locked(path); });
    });
  }
  bool wait_for(const std::string& path) { return wait_for_all({path}); }

  std::vector<std::vector<std::string>> batches() {
    std::lock_guard lock(mutex_);
    return batches_;
  }

  // Every reported path, batch after batch.
  std::vector<std::string> all_paths() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> paths;
    for (const auto& batch : batches_) paths.insert(paths.end(), batch.begin(), batch.end());
    return paths;
  }

  bool any_path(const std::function<bool(const std::string&)>& matches) {
    const auto paths = all_paths();
    return std::any_of(paths.begin(), paths.end(), matches);
  }

 private:
  bool reported_locked(const std::string& path) const {
    return std::any_of(batches_.begin(), batches_.end(), [&](const auto& batch) {
      return std::find(batch.begin(), batch.end(), path) != batch.end();
    });
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::vector<std::string>> batches_;
};

// An event sink that keeps every event and logs the paths of "file-changed".
class WatchEvents : public EventSink {
 public:
  std::expected<void, std::string> deliver(std::string_view name,
                                           std::string payload_json) override {
    auto paths = name == "file-changed"
                     ? Json::parse(payload_json).at("paths").get<std::vector<std::string>>()
                     : std::vector<std::string>();
    {
      std::lock_guard lock(mutex_);
      events_.push_back(testing::RecordedEvent{std::string(name), std::move(payload_json)});
    }
    // Logged last: a test woken by the log finds the event already kept.
    if (name == "file-changed") log.record(std::move(paths));
    return {};
  }

  std::vector<testing::RecordedEvent> events() {
    std::lock_guard lock(mutex_);
    return events_;
  }

  BatchLog log;

 private:
  std::mutex mutex_;
  std::vector<testing::RecordedEvent> events_;
};

// A headless application whose events are watched. The managed states come
// after the sink, so the watcher they hold is stopped before the sink goes.
struct WatchApp {
  WatchEvents events;
  testing::RecordingChannels channels;
  TaskPool tasks;
  AppStates states;
  AppHandle handle{states, tasks, events, channels, platform::Environment{}};

  bool watching() {
    const auto held = states.watcher.watcher.with_lock([](auto& slot) { return slot != nullptr; });
    return held.value_or(false);
  }
};

// Writes `text` to `path` in three separate writes, as an editor or a TeX run
// does, so one file makes several kernel events.
inline void write_in_pieces(const std::filesystem::path& path, std::string_view text = "x") {
  for (int piece = 0; piece < 3; ++piece) {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << text;
  }
}

}  // namespace lumeno::watch_test
