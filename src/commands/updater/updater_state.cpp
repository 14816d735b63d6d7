/*
 * Guards the found release, its package and the busy flag with one mutex, held just for the length
 * of each method, so a long download blocks nobody. An id is valid only while it is the latest and
 * its release is still kept.
 */
#include "commands/updater/updater_state.h"

#include <utility>

namespace lumeno::updater {

std::uint32_t UpdaterState::remember(Release release) {
  std::lock_guard lock(mutex_);
  found_ = std::move(release);
  // The old package belongs to the earlier release and must not be installed under the new id.
  package_.reset();
  return ++last_id_;
}

std::optional<Release> UpdaterState::release(std::uint32_t id) {
  std::lock_guard lock(mutex_);
  if (id != last_id_ || !found_) return std::nullopt;
  return found_;
}

void UpdaterState::keep_package(std::uint32_t id, std::string package) {
  std::lock_guard lock(mutex_);
  // A package whose update was replaced or forgotten meanwhile is dropped.
  if (id == last_id_ && found_) package_ = std::move(package);
}

std::optional<std::string> UpdaterState::take_package(std::uint32_t id) {
  std::lock_guard lock(mutex_);
  if (id != last_id_ || !found_) return std::nullopt;
  // The exchange empties the member; moving out of it alone would leave an optional that still
  // counts as filled.
  return std::exchange(package_, std::nullopt);
}

void UpdaterState::forget(std::uint32_t id) {
  std::lock_guard lock(mutex_);
  if (id != last_id_) return;
  found_.reset();
  package_.reset();
}

UpdaterState::Turn::~Turn() {
  // A moved-from turn owns nothing. This must come before the lock: try_take_turn destroys such a
  // temporary while it still holds the mutex.
  if (state_ == nullptr) return;
  std::lock_guard lock(state_->mutex_);
  state_->busy_ = false;
}

std::optional<UpdaterState::Turn> UpdaterState::try_take_turn() {
  std::lock_guard lock(mutex_);
  if (busy_) return std::nullopt;
  busy_ = true;
  return Turn(*this);
}

}  // namespace lumeno::updater
