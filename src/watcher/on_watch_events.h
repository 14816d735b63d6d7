#pragma once

#include <expected>
#include <string>
#include <vector>

#include "lib/app_handle.h"

namespace lumeno::watcher {

// Sends one debounced batch to the page as "file-changed", every path in the
// batch's order. Names that are not valid UTF-8 cannot travel as JSON text, so
// their bad bytes become U+FFFD. The temporaries of the program's own saves
// are left out, and a batch of nothing else sends nothing. A failure reported instead of a batch, and a
// failure to emit, are dropped: the watch stays in place either way.
void on_watch_events(AppHandle& app, std::expected<std::vector<std::string>, std::string> batch);

}  // namespace lumeno::watcher
