#pragma once

#include <chrono>
#include <expected>
#include <optional>
#include <string>

#include "platform/child_process.h"

namespace lumeno::platform {

struct ProcessOutput {
  ExitStatus status;
  std::string stdout_bytes;
  std::string stderr_bytes;
  // The limit passed and the process was killed. Check this before status: a
  // program can exit 0 while a tool it left behind holds the pipes past the limit.
  bool timed_out = false;
};

// Runs the program to its end and collects both output streams whole, for
// tools whose answer is read at the end. Both pipes are drained together, so a
// tool that fills one of them cannot stall. With a time limit, a process that
// outlives it is killed and reported with timed_out set. A stdin pipe asked
// for in `spec` is closed at once. The error is the system's text of a start
// or wait failure, or "stopped because the program is ending" once the spec's
// stop is requested (looked at every 100 ms at most; the process is killed).
std::expected<ProcessOutput, std::string> run_to_end(
    const ProcessSpec& spec, std::optional<std::chrono::milliseconds> time_limit = std::nullopt);

}  // namespace lumeno::platform
