/*
 * Derives the application's configuration folder from the environment stored in the handle,
 * turning an unresolved base into an error.
 */
#include "lib/app_handle.h"

#include "platform/app_identity.h"
#include "platform/user_dirs.h"

namespace lumeno {

std::expected<std::filesystem::path, std::string> AppHandle::app_config_dir() const {
  auto base = platform::config_home(environment_);
  if (!base) return std::unexpected(std::string("unknown path"));
  return *base / platform::kAppIdentifier;
}

}  // namespace lumeno
