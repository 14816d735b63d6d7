#include "watcher/file_changed_payload.h"

namespace lumeno {

void to_json(Json& json, const FileChangedPayload& payload) {
  json = Json::object();
  json["paths"] = payload.paths;
}

}  // namespace lumeno
