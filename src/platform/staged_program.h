#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/unique_fd.h"

namespace lumeno::platform {

// Keeps other downloads from writing into the folder while held: an advisory
// lock on the folder itself, which covers other instances of the program too.
class FolderWriteLock {
 public:
  // Waits for the lock. The error is the system's text.
  static std::expected<FolderWriteLock, std::string> acquire(const std::filesystem::path& folder);

 private:
  explicit FolderWriteLock(UniqueFd folder) : folder_(std::move(folder)) {}
  UniqueFd folder_;  // closing it releases the lock
};

// A program written under a temporary name beside its target and renamed
// over it once whole, so the target is never seen half written (a running
// copy keeps its own file). Removed again unless installed.
class StagedProgram {
 public:
  // Creates the temporary file in `folder`, named `prefix` and six random
  // characters. The error is the system's text.
  static std::expected<StagedProgram, std::string> create(const std::filesystem::path& folder,
                                                          std::string_view prefix);

  StagedProgram(StagedProgram&& other) noexcept;
  StagedProgram& operator=(StagedProgram&&) = delete;
  StagedProgram(const StagedProgram&) = delete;
  ~StagedProgram();

  // The error is the system's text.
  std::expected<void, std::string> append(std::string_view bytes);

  // Makes the file executable (mode 0755), flushes it to the disk and renames
  // it to `target`. The error is the system's text.
  std::expected<void, std::string> install_as(const std::filesystem::path& target);

 private:
  StagedProgram(UniqueFd file, std::filesystem::path path)
      : file_(std::move(file)), path_(std::move(path)) {}

  UniqueFd file_;
  std::filesystem::path path_;  // empty once installed or moved from
};

}  // namespace lumeno::platform
