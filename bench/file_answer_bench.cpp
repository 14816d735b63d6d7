// Writes the JSON answer of a 1 MiB read_file result (a LaTeX-like text with
// line breaks, braces and backslashes to escape) the way the command row does
// it and, for comparison, through the generic JSON writer. Reports the median
// and the slowest of the runs after one warm-up run.
//
//   file_answer_bench [runs] [kibibytes]

#include <cstdio>
#include <cstdlib>
#include <string>

#include "lib/command_row.h"
#include "lib/json.h"
#include "run_timing.h"

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 21;
  const std::size_t kib = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 1024;
  const std::string line = "\\section{Results} The value $\\alpha_{i}$ was \"quoted\" here.\t\n";
  std::string text;
  while (text.size() < kib * 1024) text += line;

  std::size_t sink = 0;
  lumeno::bench::report("answer written by the command row", lumeno::bench::measure(runs, [&] {
                          sink += lumeno::write_result(text)->size();
                        }));
  lumeno::bench::report("answer written through the JSON tree", lumeno::bench::measure(runs, [&] {
                          sink += lumeno::Json(text).dump().size();
                        }));
  std::printf("(%zu bytes written)\n", sink);
}
