/*
 * Collects distinct paths and releases them as one batch when its deadline, worked out from the
 * first and last change, has passed.
 */
#include "watcher/change_debouncer.h"

#include <algorithm>
#include <utility>

namespace lumeno::watcher {

void ChangeDebouncer::add(std::string path, Clock::time_point now) {
  if (paths_.empty()) first_change_ = now;
  last_change_ = now;
  if (seen_.insert(path).second) paths_.push_back(std::move(path));
}

std::optional<ChangeDebouncer::Clock::time_point> ChangeDebouncer::deadline() const {
  if (paths_.empty()) return std::nullopt;
  // With quiet 100 ms and longest 400 ms, changes at 0 and 350 ms fall due at 400, not 450.
  return std::min(last_change_ + quiet_, first_change_ + longest_);
}

std::optional<std::vector<std::string>> ChangeDebouncer::take_due(Clock::time_point now) {
  const auto due = deadline();
  if (!due || now < *due) return std::nullopt;
  seen_.clear();
  return std::exchange(paths_, {});
}

}  // namespace lumeno::watcher
