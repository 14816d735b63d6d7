#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace lumeno::testing {

// A folder of its own under the system's temporary folder, named after the
// test's purpose, the process and a counter, and removed with everything in
// it when the object goes away.
class TempFolder {
 public:
  explicit TempFolder(std::string_view purpose = "test");
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder();

  const std::filesystem::path& path() const { return path_; }
  // The path as a plain string, as the commands receive paths.
  const std::string& text() const { return text_; }

  // Writes `bytes` to the file at `relative`, making the folders above it.
  std::filesystem::path write(std::string_view relative, std::string_view bytes = "") const;

  // Makes the folder at `relative` and the folders above it.
  std::filesystem::path make_folder(std::string_view relative) const;

 private:
  std::filesystem::path path_;
  std::string text_;
};

}  // namespace lumeno::testing
