#pragma once

// Archives the tests build themselves with libarchive, harmful ones included.

#include <filesystem>
#include <string>
#include <vector>

namespace lumeno::testing {

struct ArchiveEntry {
  enum Kind { File, Folder, Symlink, Hardlink, Device };
  std::string name;
  std::string data;  // a file's bytes, a link's target
  Kind kind = File;
  unsigned mode = 0755;
};

enum class ArchiveFormat { TarGz, Zip };

// Writes the archive to `path`; fails the test when libarchive refuses.
void build_archive(const std::filesystem::path& path, ArchiveFormat format,
                   const std::vector<ArchiveEntry>& entries);

}  // namespace lumeno::testing
