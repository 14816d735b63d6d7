#pragma once

#include <string>

#include "config/first_config_read.h"
#include "lib/fair_mutex.h"
#include "platform/app_identity.h"
#include "platform/secret_store.h"

namespace lumeno::config {

// What the commands that change the application settings share, owned by the
// application for the whole run.
struct SettingsState {
  // Held across one save, or across sign-out's load, change and save, so two
  // of them never interleave and none undoes another's change (the secret
  // store's entry and the file are updated as one).
  FairMutex write_lock;
  // Where the sign-in token is kept. Tests point it at an entry of their own.
  platform::SecretStore secrets{std::string(platform::kAppIdentifier)};
  // The read begun at start for the page's first load; every write drops it.
  FirstConfigRead first_read;
};

}  // namespace lumeno::config
