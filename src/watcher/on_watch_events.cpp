#include "watcher/on_watch_events.h"

#include "platform/utf8.h"
#include "watcher/file_changed_payload.h"

namespace lumeno {

void on_watch_events(AppHandle& app, std::expected<std::vector<std::string>, std::string> batch) {
  if (!batch) return;
  FileChangedPayload payload;
  payload.paths.reserve(batch->size());
  for (const auto& path : *batch) payload.paths.push_back(platform::to_valid_utf8(path));
  (void)app.emit_event(kFileChangedEvent, Json(payload));
}

}  // namespace lumeno
