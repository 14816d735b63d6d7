#pragma once

#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "commands/compile/run_control.h"
#include "lib/channel.h"
#include "lib/task_pool.h"
#include "platform/environment.h"

namespace lumeno::compile {

// The inputs of one compile, owned by its task for its whole life.
struct CompileRun {
  std::string engine_program;  // the bin folder joined with the engine name
  std::string project_root;    // as the page gave it
  std::string build_folder;    // {project root}/.lumeno/build
  std::string main_file;       // as the page gave it
  std::string stem;            // the main file's name without its last extension
  std::string bin_folder;      // the TeX Live bin folder
  std::string pdf_path;        // {build folder}/{stem}.pdf
  std::optional<std::string> repository;  // the TeX Live repository setting, when set
  platform::Environment environment;  // what every tool runs in
  RunControl control;
  std::shared_ptr<Channel> channel;
  TaskPool* tasks = nullptr;  // the pool the run is on; outlives it
  std::stop_token ending;     // the program's end
};

inline constexpr int kAttemptLimit = 5;
// Engine passes of the attempt that succeeds, its first pass included.
inline constexpr int kPassLimit = 5;

// The background task of one compile: engine passes, BibTeX or Biber, the
// reruns, and missing packages installed between attempts, up to five
// attempts. Reports only on the run's channel, and ends with exactly one
// Finished or Error. A run that a stop or a newer compile has overtaken ends
// with Finished success false at its next step, whatever step it was in. So
// does a run whose build folder keeps the earlier SyncTeX file beside a new
// PDF (see drop_stale_synctex), although its engine succeeded.
void compile_project(CompileRun run);

}  // namespace lumeno::compile
