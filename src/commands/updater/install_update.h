#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "commands/updater/update_limits.h"

namespace lumeno::updater {

// The installation an update replaces: the folder the running executable is
// in, with everything below it.
struct Installation {
  std::filesystem::path folder;
  // The executable's file name in `folder`.
  std::string program;

  // The installation of the executable at this path (an absolute path
  // without links, as the running program's is read at start).
  static Installation of_executable(const std::filesystem::path& executable);

  // Beside the folder, in its parent: ".{name}.previous" holds the files the
  // last update replaced until the new program has started; each update
  // unpacks into a new ".{name}.update-XXXXXX", removed when it ends.
  std::filesystem::path previous_folder() const;
};

// Installs an update package whose signature was checked: unpacks it beside
// the installation (see unpack_package), checks that it holds the program,
// then moves each of its files into the installation with one rename, so
// every file is whole, old or new, at any moment. Files of the installation
// that the package does not hold stay. Each replaced file is kept in the
// previous folder (a file kept there by an earlier update that never started
// stays, as it is the one that last ran). When a step fails, the files moved
// so far are put back and the installation is as it was. The error is the
// whole message.
std::expected<void, std::string> install_package(std::string_view package,
                                                 const Installation& installation,
                                                 const UpdateLimits& limits);

// Called when the program starts: the previous version kept by an update is
// removed, since the program that runs now is the installed one. A previous
// folder that is a link or no folder is left alone. The error is the whole
// message.
std::expected<void, std::string> drop_previous_version(const Installation& installation);

}  // namespace lumeno::updater
