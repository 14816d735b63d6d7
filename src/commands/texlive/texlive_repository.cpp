/*
 * Picks the repository address in two separate ways: from the environment, with a default behind
 * it, or from a release number.
 */
#include "commands/texlive/texlive_repository.h"

namespace lumeno::texlive {

std::optional<std::string> configured_texlive_repository(const platform::Environment& environment) {
  auto address = environment.get(kTexLiveRepositoryVariable);
  if (address && !address->empty()) return address;
  return std::nullopt;
}

std::string texlive_repository(const platform::Environment& environment) {
  return configured_texlive_repository(environment).value_or(std::string(kDefaultTexLiveRepository));
}

// This way does not read the environment. A release below the current one has its number set
// between the frozen prefix and suffix.
std::string repository_for_release(std::optional<int> release) {
  if (!release || *release >= kCurrentTexLiveRelease) return std::string(kDefaultTexLiveRepository);
  return std::string(kFrozenRepositoryPrefix) + std::to_string(*release) +
         std::string(kFrozenRepositorySuffix);
}

}  // namespace lumeno::texlive
