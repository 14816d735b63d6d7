#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace lumeno::watcher {

// Gathers changed paths into batches. A batch is due once no change has come
// for `quiet`, or once its first change is `longest` old, so a folder that
// never settles (a file written without pause) is still reported now and then.
// A path enters a batch once, at the place of its first change.
class ChangeDebouncer {
 public:
  using Clock = std::chrono::steady_clock;

  ChangeDebouncer(Clock::duration quiet, Clock::duration longest)
      : quiet_(quiet), longest_(longest) {}

  void add(std::string path, Clock::time_point now);
  // When the gathered batch falls due; nothing while no change is waiting.
  std::optional<Clock::time_point> deadline() const;
  // The gathered batch when it is due at `now`, leaving the debouncer empty.
  std::optional<std::vector<std::string>> take_due(Clock::time_point now);

 private:
  Clock::duration quiet_;
  Clock::duration longest_;
  std::vector<std::string> paths_;
  std::unordered_set<std::string> seen_;
  Clock::time_point first_change_{};
  Clock::time_point last_change_{};
};

}  // namespace lumeno::watcher
