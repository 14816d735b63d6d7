#pragma once

// Shared by the BibTeX suites: a scratch folder to write .bib files and
// project trees into, and a readable form of a parse result.

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "commands/bibtex/bib_entry.h"
#include "lib/json.h"
#include "platform/test_helpers.h"

namespace lumeno::bibtex_test {

class ScratchFolder {
 public:
  const std::filesystem::path& path() const { return folder_.path(); }

  // Writes `bytes` to the file at `relative`, creating the folders above it.
  std::string write(const std::string& relative, std::string_view bytes) const {
    const auto file = path() / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file.string();
  }

  std::string make_folder(const std::string& relative) const {
    const auto folder = path() / relative;
    std::filesystem::create_directories(folder);
    return folder.string();
  }

 private:
  platform::test::TempDir folder_;
};

// Entries as the JSON the front end receives, so a mismatch shows every field.
inline std::string as_json(const std::vector<BibEntry>& entries) {
  return RecordJson(entries).dump();
}

}  // namespace lumeno::bibtex_test
