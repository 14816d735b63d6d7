#pragma once

#include <expected>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>

#include "config/app_config.h"
#include "lib/task_pool.h"

namespace lumeno::config {

using AppConfigRead = std::expected<AppConfig, std::string>;

// The application settings read once as the program starts, on the pool, so
// that the page's first load finds them ready instead of waiting for the
// secret store's answer over the session bus while the sign-in screen waits.
// One load takes the read at most; a write to the settings drops it (what it
// holds may be out of date by then); every other load reads afresh.
class FirstConfigRead {
 public:
  void begin(TaskPool& tasks, std::move_only_function<AppConfigRead()> read);
  // The begun read's result, waited for while it is under way; nothing when
  // none was begun, or it was taken or dropped.
  std::optional<AppConfigRead> take();
  void drop();

 private:
  std::mutex mutex_;
  std::optional<std::future<AppConfigRead>> pending_;
};

}  // namespace lumeno::config
