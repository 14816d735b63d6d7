#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "commands/updater/release_document.h"

namespace lumeno::updater {

// The update the last check found, for the calls that download and install
// it, and the one download or installation that may run at a time.
class UpdaterState {
 public:
  // Keeps `release` as the found update, in place of any earlier one, and
  // returns the id the page names it by (1, 2, ... per run).
  std::uint32_t remember(Release release);
  // The found update if `id` names it.
  std::optional<Release> release(std::uint32_t id);
  // A verified package of the update `id`, for a later install.
  void keep_package(std::uint32_t id, std::string package);
  // The kept package of the update `id`, given up by the state.
  std::optional<std::string> take_package(std::uint32_t id);
  // The update `id` is installed: no call may install it again.
  void forget(std::uint32_t id);

  // Held while a download or an installation runs.
  class Turn {
   public:
    explicit Turn(UpdaterState& state) : state_(&state) {}
    Turn(Turn&& other) noexcept : state_(std::exchange(other.state_, nullptr)) {}
    Turn& operator=(Turn&&) = delete;
    ~Turn();

   private:
    UpdaterState* state_;
  };
  // Nothing while another download or installation runs.
  std::optional<Turn> try_take_turn();

 private:
  std::mutex mutex_;
  std::uint32_t last_id_ = 0;
  std::optional<Release> found_;
  std::optional<std::string> package_;
  bool busy_ = false;
};

}  // namespace lumeno::updater
