#pragma once

#include <string>
#include <string_view>

#include "platform/environment.h"

namespace lumeno::texlive {

// The variable that names the OpenPGP public key (a binary key export) the
// TeX Live installer's checksum file must be signed with.
inline constexpr std::string_view kSigningKeyVariable = "LUMENO_TEXLIVE_SIGNING_KEY";

// Where the key ships with the program: app-config/ beside the executable, or
// in the nearest folder above it that has one (the source tree, for a build
// folder inside it).
inline constexpr std::string_view kShippedSigningKey = "app-config/texlive-signing-key.gpg";

// The key file in effect, as an absolute path: the variable when set and not
// empty, else the shipped key. gpgv reads a relative keyring path from its own
// home folder, hence absolute.
std::string texlive_signing_key(const platform::Environment& environment);

}  // namespace lumeno::texlive
