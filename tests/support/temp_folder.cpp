/*
 * Builds a folder name from purpose, process id, counter and clock reading, creates the folder at
 * once and deletes the tree in the destructor.
 */
#include "support/temp_folder.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <system_error>

namespace lumeno::testing {

TempFolder::TempFolder(std::string_view purpose) {
  // Shared by the whole process and atomic, so folders made in the same clock tick or from two
  // threads still differ in name.
  static std::atomic<unsigned> counter{0};
  path_ = std::filesystem::temp_directory_path() /
          ("lumeno-" + std::string(purpose) + "-" + std::to_string(::getpid()) + "-" +
           std::to_string(counter++) + "-" +
           std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  text_ = path_.string();
  std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
  // With an error code remove_all reports a failed deletion without throwing out of the
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempFolder::write(std::string_view relative, std::string_view bytes) const {
  // An absolute path on the right of / would replace path_, so the argument has to be relative.
  const auto file = path_ / relative;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return file;
}

std::filesystem::path TempFolder::make_folder(std::string_view relative) const {
  const auto folder = path_ / relative;
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace lumeno::testing
