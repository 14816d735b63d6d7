/*
 * Writes a batch as {"paths": [...]}, with an empty array for no paths.
 */
#include "watcher/file_changed_payload.h"

namespace lumeno::watcher {

void to_json(Json& json, const FileChangedPayload& payload) {
  json = Json::object();
  json["paths"] = payload.paths;
}

}  // namespace lumeno::watcher
