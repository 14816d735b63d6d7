#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "commands/updater/minisign.h"
#include "commands/updater/release_document.h"
#include "commands/updater/update_limits.h"
#include "lib/channel.h"

namespace lumeno::updater {

// Where and against what updates are checked, from the application's
// updater settings.
struct UpdaterSettings {
  // The update endpoint: the service's base address + "/api/releases/latest".
  std::string endpoint;
  // The signature key setting, as given (may be empty).
  std::string public_key;
  // The running program's version.
  std::string current_version;
};

// The key the setting holds. Errors: "No update public key is set
// (LUMENO_UPDATER_PUBKEY is empty)", "The update public key ...".
std::expected<MinisignPublicKey, std::string> updater_public_key(std::string_view setting);

// Asks the endpoint for its latest release: nothing when it answers 204 or
// its release is not newer than the running version. The key must be set
// and readable before anything is asked. The error is the whole message.
std::expected<std::optional<Release>, std::string> check_for_update(
    const UpdaterSettings& settings, const UpdateLimits& limits);

// Downloads the release's package and checks its signature with `key`
// before anything else may read it. Reports on `channel`, as the bytes
// arrive, {"event":"Started","data":{"contentLength":N or null}} once, then
// {"event":"Progress","data":{"chunkLength":N}} per piece, and
// {"event":"Finished"} when the whole package is here. The error is the
// whole message.
std::expected<std::string, std::string> download_verified_package(const Release& release,
                                                                  const MinisignPublicKey& key,
                                                                  Channel& channel,
                                                                  const UpdateLimits& limits);

}  // namespace lumeno::updater
