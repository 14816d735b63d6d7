// Lists a generated project of 20,000 files in 2,000 folders with
// read_directory (the explorer's tree) and get_project_files (the flat list),
// each timed on its own and together with writing its answer as JSON, as the
// command bridge does. Reports the median and the slowest of the runs after
// one warm-up run; the tree lives in a temporary folder removed at the end.
//
//   workspace_listing_bench [runs]

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "commands/files/get_project_files.h"
#include "commands/files/read_directory.h"
#include "lib/command_row.h"
#include "run_timing.h"

namespace {

using lumeno::bench::measure;
using lumeno::bench::report;

constexpr int kTopFolders = 40;
constexpr int kSubfoldersEach = 49;  // 40 + 40 * 49 = 2,000 folders
constexpr int kFilesPerFolder = 10;  // 20,000 files

// Names of mixed case, with an accented one in every folder, so the sort
// meets both the ASCII path and full lower-casing.
std::string file_name(int index) {
  static const char* const kStems[] = {"Chapter", "figure", "Notes", "\xC3\x89tude", "appendix",
                                       "Table",   "refs",   "Intro", "results",      "Summary"};
  return std::string(kStems[index % 10]) + "-" + std::to_string(index) + ".tex";
}

void fill_folder(const std::string& folder) {
  for (int i = 0; i < kFilesPerFolder; ++i) {
    std::ofstream(folder + "/" + file_name(i), std::ios::binary) << "\\section{" << i << "}\n";
  }
}

std::string make_project() {
  const std::string root = (std::filesystem::temp_directory_path() /
                            ("lumeno-listing-bench-" + std::to_string(::getpid())))
                               .string();
  std::filesystem::create_directories(root);
  int folders = 0;
  int files = 0;
  for (int top = 0; top < kTopFolders; ++top) {
    const std::string top_folder = root + "/Volume" + std::to_string(top);
    ::mkdir(top_folder.c_str(), 0777);
    fill_folder(top_folder);
    ++folders;
    files += kFilesPerFolder;
    for (int sub = 0; sub < kSubfoldersEach; ++sub) {
      const std::string sub_folder = top_folder + "/section" + std::to_string(sub);
      ::mkdir(sub_folder.c_str(), 0777);
      fill_folder(sub_folder);
      ++folders;
      files += kFilesPerFolder;
    }
  }
  std::printf("generated %d files in %d folders under %s\n", files, folders, root.c_str());
  return root;
}

template <typename Outcome>
void check(const Outcome& outcome, std::size_t expected_count, const char* what) {
  if (!outcome || outcome->size() != expected_count) {
    std::fprintf(stderr, "%s gave an unexpected answer\n", what);
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  const std::string root = make_project();

  std::size_t json_bytes = 0;
  report("read_directory", measure(runs, [&] {
           check(lumeno::read_directory(root), kTopFolders, "read_directory");
         }));
  report("read_directory + JSON answer", measure(runs, [&] {
           auto tree = lumeno::read_directory(root);
           check(tree, kTopFolders, "read_directory");
           json_bytes = lumeno::file_tree_json(*tree).size();
         }));
  std::printf("  (answer: %zu bytes of JSON)\n", json_bytes);

  const std::size_t all_files = kTopFolders * (1 + kSubfoldersEach) * kFilesPerFolder;
  report("get_project_files", measure(runs, [&] {
           check(lumeno::get_project_files(root), all_files, "get_project_files");
         }));
  report("get_project_files + JSON answer", measure(runs, [&] {
           auto files = lumeno::get_project_files(root);
           check(files, all_files, "get_project_files");
           json_bytes = lumeno::write_result(*files)->size();
         }));
  std::printf("  (answer: %zu bytes of JSON)\n", json_bytes);

  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  return 0;
}
