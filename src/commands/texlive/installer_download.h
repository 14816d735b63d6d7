#pragma once

#include <expected>
#include <functional>
#include <string>

#include "platform/environment.h"

namespace lumeno::texlive {

// The installer archive's name in the repository and in the work folder.
inline constexpr std::string_view kInstallerArchive = "install-tl-unx.tar.gz";

// Fetches the installer archive from the repository into the work folder and
// checks it: the repository's .sha512 file must carry a good signature by the
// key in the file `signing_key`, or by the built-in key when it is empty
// (checked with gpgv), and name the archive's SHA-512.
// Nothing that fails here may run. The error is the whole user-facing message.
std::expected<void, std::string> download_verified_installer(
    const std::string& repository, const std::string& work_folder,
    const std::string& signing_key, const platform::Environment& environment,
    const std::function<bool()>& should_stop = {});

}  // namespace lumeno::texlive
