#include "commands/auth/session_records.h"

namespace lumeno::auth {

void to_json(RecordJson& json, const SessionUser& user) {
  json = RecordJson::object();
  json["name"] = user.name;
  json["email"] = user.email;
  json["image"] = user.image;
}

}  // namespace lumeno::auth
