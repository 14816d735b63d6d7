#pragma once

#include <chrono>
#include <expected>
#include <optional>
#include <string>

#include "platform/environment.h"

namespace lumeno::texlive {

// Where a user installation goes: ~/texlive/2025. The year is fixed, not the
// current one.
std::string installation_folder(const std::string& home);

// The work folder's name: "lumeno-tl-" and the milliseconds since 1970 (0 for
// a clock set earlier).
std::string work_folder_name(std::chrono::system_clock::time_point now);

// Creates the work folder in the temporary folder ($TMPDIR, else /tmp) with
// mode 0700, exclusively: the temporary folder is shared with every user, so a
// folder that is already there may be someone else's and is never reused.
// Returns its path; the error is the whole user-facing message.
std::expected<std::string, std::string> create_work_folder(
    const platform::Environment& environment, std::chrono::system_clock::time_point now);

// The installer profile: eight lines, each ended by a line feed.
std::string install_profile(const std::string& texdir, const std::string& home);

// The first folder in the work folder whose name begins with "install-tl-".
std::optional<std::string> find_unpacked_folder(const std::string& work_folder);

// The bin folder of the installation that holds pdflatex, or nothing.
std::optional<std::string> find_installed_bin_dir(const std::string& installation_folder);

}  // namespace lumeno::texlive
