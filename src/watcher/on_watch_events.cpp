#include "watcher/on_watch_events.h"

#include <string_view>

#include "platform/replace_file.h"
#include "platform/utf8.h"
#include "watcher/file_changed_payload.h"

namespace lumeno::watcher {
namespace {

std::string_view last_component(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

void on_watch_events(AppHandle& app, std::expected<std::vector<std::string>, std::string> batch) {
  if (!batch) return;
  FileChangedPayload payload;
  payload.paths.reserve(batch->size());
  for (const auto& path : *batch) {
    // A save's temporary is gone again by the time the page could look at it.
    if (platform::is_replacement_temporary(last_component(path))) continue;
    payload.paths.push_back(platform::to_valid_utf8(path));
  }
  if (payload.paths.empty()) return;
  (void)app.emit_event(kFileChangedEvent, Json(payload));
}

}  // namespace lumeno::watcher
