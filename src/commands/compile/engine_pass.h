#pragma once

#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "commands/compile/run_control.h"
#include "lib/channel.h"
#include "lib/task_pool.h"
#include "platform/environment.h"

namespace lumeno::compile {

// What one engine pass runs.
struct EngineCall {
  std::string engine_program;  // the bin folder joined with the engine name
  std::string main_file;       // as the page gave it
  std::string project_root;    // the working folder
  std::string build_folder;    // the output folder
};

struct PassOutcome {
  bool success = false;  // the engine ended with exit code 0
  // Every standard-output line in the order read, then every standard-error line.
  std::vector<std::string> lines;
};

// Runs the engine once over the main file. Each line it writes is sent on the
// channel the moment it is complete (StdoutLine, StderrLine) and collected;
// the outcome comes after both streams have ended, so all its lines have been
// handed to the channel before it returns.
//
// The engine waits in the run's slot while it runs, so a stop or a newer build
// can kill it at any moment; such a pass, and a pass of a run already stopped
// (which starts nothing), gives success false and no lines. Fails with "Failed
// to start compilation: {error}" or "Compilation process error: {error}".
//
// Before the engine starts, the project's source sub-folders are made in the
// build folder. The engine runs in `environment` with max_print_line=10000, so
// TeX does not wrap the log lines that name missing files. There is no time
// limit: a long document may legitimately run long, and it can be stopped.
std::expected<PassOutcome, std::string> run_engine_pass(const EngineCall& call,
                                                        const platform::Environment& environment,
                                                        const RunControl& control,
                                                        const std::shared_ptr<Channel>& channel,
                                                        TaskPool& tasks);

}  // namespace lumeno::compile
