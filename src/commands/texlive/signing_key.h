#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "platform/environment.h"

namespace lumeno::texlive {

// The variable that names an OpenPGP public key file (a binary key export) the
// TeX Live installer's checksum file must be signed with, in place of the
// built-in key.
inline constexpr std::string_view kSigningKeyVariable = "LUMENO_TEXLIVE_SIGNING_KEY";

// TeX Live's public signing key ("TeX Live Distribution <tex-live@tug.org>"),
// built into the executable from app-config/texlive-signing-key.gpg, so the
// check does not depend on where the program is installed.
std::span<const std::uint8_t> built_in_signing_key();

// The key file the variable names, as an absolute path (gpgv reads a relative
// keyring path from its own home folder); empty when the variable is unset or
// empty, which means the built-in key.
std::string configured_signing_key(const platform::Environment& environment);

// The keyring file for gpgv: `configured` when not empty, else the built-in key
// written into `work_folder`. Error: "Failed to write signing key: {error}".
std::expected<std::string, std::string> signing_keyring(const std::string& configured,
                                                        const std::string& work_folder);

}  // namespace lumeno::texlive
