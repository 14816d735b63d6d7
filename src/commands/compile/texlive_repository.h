#pragma once

#include <string>
#include <string_view>

#include "platform/environment.h"

namespace lumeno::compile {

// The variable that sets the TeX Live repository address: a CTAN mirror's
// tlnet folder (or a local copy), without a final "/".
inline constexpr std::string_view kTexLiveRepositoryVariable = "LUMENO_TEXLIVE_REPOSITORY";

// CTAN's mirror redirector, which sends each request to a mirror near the user.
inline constexpr std::string_view kDefaultTexLiveRepository =
    "https://mirror.ctan.org/systems/texlive/tlnet";

// The repository address in effect: the variable when set and not empty, else
// the default. The package manager gets it as "--repository=" and the address.
std::string texlive_repository(const platform::Environment& environment);

}  // namespace lumeno::compile
