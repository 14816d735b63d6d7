/*
 * Picks the repository address, treating a variable that is set but empty like one that is unset.
 */
#include "commands/compile/texlive_repository.h"

namespace lumeno::compile {

std::string texlive_repository(const platform::Environment& environment) {
  auto address = environment.get(kTexLiveRepositoryVariable);
  if (address && !address->empty()) return std::move(*address);
  return std::string(kDefaultTexLiveRepository);
}

}  // namespace lumeno::compile
