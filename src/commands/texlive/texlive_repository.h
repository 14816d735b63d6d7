#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/environment.h"

namespace lumeno::texlive {

// The variable that sets the TeX Live repository address: a CTAN mirror's
// tlnet folder (or a local copy), without a final "/".
inline constexpr std::string_view kTexLiveRepositoryVariable = "LUMENO_TEXLIVE_REPOSITORY";

// CTAN's mirror redirector, which sends each request to a mirror near the user.
inline constexpr std::string_view kDefaultTexLiveRepository =
    "https://mirror.ctan.org/systems/texlive/tlnet";

// The release the network repository above serves; it moves to the next year
// when TeX Live makes its yearly release (each spring). An installation of an
// older release cannot take packages from it (tlmgr refuses a repository
// newer than the installation).
inline constexpr int kCurrentTexLiveRelease = 2026;

// The TeX Live archive keeps each year's repository as it was at the end of
// that release: {prefix}{year}{suffix}.
inline constexpr std::string_view kFrozenRepositoryPrefix =
    "https://ftp.tug.org/historic/systems/texlive/";
inline constexpr std::string_view kFrozenRepositorySuffix = "/tlnet-final";

// The variable's value when it is set and not empty.
std::optional<std::string> configured_texlive_repository(const platform::Environment& environment);

// The repository address for the installer: the variable, else the default.
std::string texlive_repository(const platform::Environment& environment);

// The repository for an installation of `release`: the current repository for
// the current release (or a later one, or one that could not be told), the
// frozen repository of that year for an older one.
std::string repository_for_release(std::optional<int> release);

}  // namespace lumeno::texlive
