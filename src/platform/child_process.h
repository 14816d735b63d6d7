#pragma once

#include <sys/types.h>

#include <chrono>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "platform/environment.h"
#include "platform/unique_fd.h"

namespace lumeno::platform {

struct ExitStatus {
  std::optional<int> code;    // set when the process exited
  std::optional<int> signal;  // set when a signal ended it
  bool success() const { return code == 0; }
};

// A started child process, identified by the object itself (never by its pid,
// which the system reuses). Any number of threads may wait for it or kill it at
// once. Dropping the handle does not end the process: a process still running
// then is reaped in the background when it ends, so it never lingers as a zombie.
class ChildProcess {
 public:
  ChildProcess(pid_t pid, UniqueFd pidfd) : pid_(pid), pidfd_(std::move(pidfd)) {}
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  pid_t id() const { return pid_; }

  // Sends SIGKILL to the process and to the process group it leads (tools it
  // started itself go with it). A process that has already ended is no error.
  std::expected<void, std::string> kill();

  // Blocks until the process has ended and returns how it ended.
  std::expected<ExitStatus, std::string> wait();

  // Like wait(), but gives up after `limit`; nothing when the process still runs.
  std::expected<std::optional<ExitStatus>, std::string> wait_for(std::chrono::milliseconds limit);

 private:
  // Collects the exit status once the pidfd reported the end. Caller holds mutex_.
  std::expected<ExitStatus, std::string> reap_locked();

  const pid_t pid_;
  UniqueFd pidfd_;
  std::mutex mutex_;  // guards status_ and the reaping, so kill() never hits a reused pid
  std::optional<ExitStatus> status_;
};

enum class StdinMode {
  Null,     // an empty input: reads see the end at once
  Inherit,  // the program's own standard input
  Pipe,     // a pipe whose writing end the caller gets
};

struct ProcessSpec {
  // A path with a "/" is started as it is (a relative one from inside
  // working_directory); a bare name is looked up in our own PATH, not in one
  // set through `environment`. Executed directly, never through a shell.
  std::string program;
  std::vector<std::string> arguments;  // without the program name
  std::optional<std::filesystem::path> working_directory;
  EnvironmentChanges environment;  // applied to a copy of the program's environment
  StdinMode stdin_mode = StdinMode::Null;
  // For run_to_end: once a stop is requested, the process is killed and the
  // run fails (the program is ending; nobody waits for the answer).
  std::stop_token stop;
};

struct StartedProcess {
  std::shared_ptr<ChildProcess> process;
  UniqueFd stdin_pipe;  // valid only for StdinMode::Pipe
  UniqueFd stdout_pipe;
  UniqueFd stderr_pipe;
};

// Starts the program with stdout and stderr piped to us, in a process group of
// its own, with default signal dispositions (except the two real-time signals
// the C library reserves, which no program can use). Every descriptor we create is
// close-on-exec, so no other child inherits a pipe end. The error is the
// system's text, e.g. "No such file or directory (os error 2)"; a program,
// argument or folder holding a NUL byte is refused as an invalid argument.
std::expected<StartedProcess, std::string> start_process(const ProcessSpec& spec);

}  // namespace lumeno::platform
