// Reads a 5 MB PDF-like file with read_pdf_file and writes the command's JSON
// answer (an array of byte values), the way the command row does it and, for
// comparison, through the generic JSON writer. Reports the median and the
// slowest of the runs after one warm-up run; the file lives in a temporary
// folder removed at the end.
//
//   pdf_read_bench [runs] [megabytes]

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "commands/pdf/read_pdf_file.h"
#include "lib/command_row.h"
#include "run_timing.h"

namespace {

using lumeno::bench::measure;
using lumeno::bench::report;

// A PDF's bytes are mostly compressed streams: uniformly spread values, so
// the answer has the mix of one-, two- and three-digit numbers a real one has.
std::string make_pdf(const std::filesystem::path& folder, std::size_t size) {
  std::string bytes = "%PDF-1.5\n";
  std::mt19937 random(42);
  std::uniform_int_distribution<int> byte(0, 255);
  while (bytes.size() < size) bytes.push_back(static_cast<char>(byte(random)));
  const std::string path = (folder / "bench.pdf").string();
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(size));
  return path;
}

std::vector<std::uint8_t> read_or_exit(const std::string& path) {
  auto bytes = lumeno::read_pdf_file(path);
  if (!bytes) {
    std::fprintf(stderr, "read_pdf_file failed: %s\n", bytes.error().c_str());
    std::exit(1);
  }
  return std::move(*bytes);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  const std::size_t megabytes =
      argc > 2 ? static_cast<std::size_t>(std::max(1, std::atoi(argv[2]))) : 5;
  const auto folder =
      std::filesystem::temp_directory_path() / ("lumeno-pdf-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string pdf = make_pdf(folder, megabytes * 1024 * 1024);
  std::printf("file: %zu MiB\n", megabytes);

  std::size_t json_bytes = 0;
  report("read_pdf_file", measure(runs, [&] { (void)read_or_exit(pdf); }));
  report("read_pdf_file + JSON answer (JsonText)", measure(runs, [&] {
           json_bytes = lumeno::pdf_bytes_json(read_or_exit(pdf)).text.size();
         }));
  std::printf("  (answer: %zu bytes of JSON)\n", json_bytes);
  report("read_pdf_file + JSON answer (JSON writer)", measure(runs, [&] {
           auto text = lumeno::write_result(read_or_exit(pdf));
           json_bytes = text ? text->size() : 0;
         }));
  std::printf("  (answer: %zu bytes of JSON)\n", json_bytes);

  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return 0;
}
