/*
 * Serialises a user by handing it to the generic record field writer.
 */
#include "commands/auth/session_records.h"

#include "config/record_writer.h"

namespace lumeno::auth {

void to_json(RecordJson& json, const SessionUser& user) { config::write_record_fields(json, user); }

}  // namespace lumeno::auth
