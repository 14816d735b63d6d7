/*
 * Turns the errno of a failed watch into text for the user: ENOSPC gets wording of its own, every
 * other number the general system text.
 */
#include "watcher/watch_error_text.h"

#include <cerrno>

#include "platform/os_error.h"

namespace lumeno::watcher {

std::string watch_error_text(int error_number) {
  if (error_number == ENOSPC) {
    return "The system's limit on watched folders is reached; raise "
           "fs.inotify.max_user_watches (os error " +
           std::to_string(ENOSPC) + ")";
  }
  return platform::os_error_text(error_number);
}

}  // namespace lumeno::watcher
