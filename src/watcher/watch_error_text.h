#pragma once

#include <string>

namespace lumeno::watcher {

// The text of a failure to add an inotify watch. Running out of watches comes
// back as ENOSPC, whose usual text ("No space left on device") would send the
// user looking at their disk; it gets a text that names the actual limit.
std::string watch_error_text(int error_number);

}  // namespace lumeno::watcher
