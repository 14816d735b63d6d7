#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "commands/updater/install_update.h"
#include "commands/updater/update_fetch.h"
#include "commands/updater/update_limits.h"
#include "commands/updater/updater_state.h"
#include "lib/channel.h"
#include "lib/json.h"

namespace lumeno::updater {

// Everything the updater's calls read besides their arguments.
struct UpdaterSetup {
  UpdaterSettings settings;
  // Empty when the running program's file could not be found at start.
  Installation installation;
  UpdateLimits limits;
};

// The bodies of the page's updater calls; each blocks until it is done, so
// the window layer runs them on the task pool. Errors are whole messages.

// null when there is no newer release; else the update, kept for the calls
// below: {"id", "currentVersion", "version", "date" (text or null), "body"
// (text or null)} in this order.
std::expected<RecordJson, std::string> check_update(UpdaterState& state, const UpdaterSetup& setup);

// Downloads and verifies the update `id` and keeps it for install_update.
std::expected<void, std::string> download_update(UpdaterState& state, const UpdaterSetup& setup,
                                                 std::uint32_t id, Channel& channel);

// Installs the update `id` that download_update kept.
std::expected<void, std::string> install_update(UpdaterState& state, const UpdaterSetup& setup,
                                                std::uint32_t id);

// Both in one call, the package never kept.
std::expected<void, std::string> download_and_install_update(UpdaterState& state,
                                                             const UpdaterSetup& setup,
                                                             std::uint32_t id, Channel& channel);

}  // namespace lumeno::updater
