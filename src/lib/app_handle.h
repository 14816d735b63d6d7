#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>

#include "lib/channel.h"
#include "lib/events.h"
#include "lib/managed_states.h"
#include "lib/saves_under_way.h"
#include "lib/task_pool.h"
#include "platform/environment.h"

namespace lumeno {

// Turns the channel handle the page passed into a channel to that page.
class ChannelOpener {
 public:
  virtual ~ChannelOpener() = default;
  // Null when the id names no channel the page can receive on.
  virtual std::shared_ptr<Channel> open_channel(std::uint32_t id) = 0;
};

// The running application as commands see it: its managed states, its task
// pool, its events, its configuration folder. Lives for the whole run.
class AppHandle {
 public:
  AppHandle(ManagedStates& states, TaskPool& tasks, EventSink& events, ChannelOpener& channels,
            platform::Environment environment)
      : states_(states),
        tasks_(tasks),
        events_(events),
        channels_(channels),
        environment_(std::move(environment)) {}

  ManagedStates& states() { return states_; }
  TaskPool& tasks() { return tasks_; }
  ChannelOpener& channels() { return channels_; }
  // The environment the program started with.
  const platform::Environment& environment() const { return environment_; }

  // Requested once, when the window has gone and the program ends: work that
  // waits on the outside (a download, the package manager) stops then
  // instead of holding the process.
  std::stop_token ending() const { return ending_.get_token(); }
  void begin_ending() { ending_.request_stop(); }

  // The saves under way, which the end of the program waits for.
  SavesUnderWay& saves() { return *saves_; }

  std::expected<void, std::string> emit_event(std::string_view name, const Json& payload) {
    return lumeno::emit_event(events_, name, payload);
  }

  // The per-user configuration folder joined with the application identifier;
  // not created here. Fails with "unknown path" when the user's configuration
  // folder cannot be resolved.
  std::expected<std::filesystem::path, std::string> app_config_dir() const;

 private:
  ManagedStates& states_;
  TaskPool& tasks_;
  EventSink& events_;
  ChannelOpener& channels_;
  platform::Environment environment_;
  std::stop_source ending_;
  // Shared by copies, as the stop source is.
  std::shared_ptr<SavesUnderWay> saves_ = std::make_shared<SavesUnderWay>();
};

}  // namespace lumeno
