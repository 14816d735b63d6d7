#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "platform/environment.h"

namespace lumeno::platform {

// The desktop entry that makes the program the handler of "lumeno://" links,
// starting `executable_path` with the link. Fails for a path no Exec line can
// hold (one with a line break).
std::expected<std::string, std::string> url_scheme_desktop_entry(std::string_view executable_path);

// Makes the running program the current user's handler of "lumeno://" links:
// writes the desktop entry "app.lumeno.desktop.desktop" into
// $XDG_DATA_HOME/applications (else ~/.local/share/applications) and names it
// the default handler of x-scheme-handler/lumeno in $XDG_CONFIG_HOME/mimeapps.list
// (else ~/.config/mimeapps.list), leaving the rest of that file as it was.
// Run at every start, so the entry always names the executable that runs now,
// wherever it was moved. Each file is replaced in one step, and only when it
// differs: a start whose registration is in place writes nothing.
// Fails with "Failed to register URL scheme: ..." saying what failed and where.
std::expected<void, std::string> register_url_scheme(const Environment& environment,
                                                     std::string_view executable_path);

}  // namespace lumeno::platform
