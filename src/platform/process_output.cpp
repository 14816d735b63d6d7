#include "platform/process_output.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#include "platform/os_error.h"

namespace lumeno::platform {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kStopCheckMs = 100;
constexpr const char* kStoppedText = "stopped because the program is ending";

int poll_timeout(std::optional<Clock::time_point> deadline) {
  if (!deadline) return -1;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now());
  return static_cast<int>(
      std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, std::numeric_limits<int>::max()));
}

// A wait that can be stopped is cut into short slices.
int slice_timeout(int timeout, const std::stop_token& stop) {
  if (!stop.stop_possible()) return timeout;
  return timeout < 0 ? kStopCheckMs : std::min(timeout, kStopCheckMs);
}

std::unexpected<std::string> stop_process(ChildProcess& process) {
  (void)process.kill();
  (void)process.wait();
  return std::unexpected(std::string(kStoppedText));
}

// Reads what is there; closes the stream at its end.
void drain_once(UniqueFd& stream, std::string& into) {
  char buffer[8192];
  const ssize_t count = ::read(stream.get(), buffer, sizeof buffer);
  if (count > 0) {
    into.append(buffer, static_cast<std::size_t>(count));
  } else if (count == 0 || errno != EINTR) {
    stream.reset();
  }
}

}  // namespace

std::expected<ProcessOutput, std::string> run_to_end(
    const ProcessSpec& spec, std::optional<std::chrono::milliseconds> time_limit) {
  auto started = start_process(spec);
  if (!started) return std::unexpected(started.error());
  // Nothing is ever written to a tool whose output is read whole: it sees the
  // end of its input at once instead of waiting for it.
  started->stdin_pipe.reset();
  std::optional<Clock::time_point> deadline;
  if (time_limit) deadline = Clock::now() + *time_limit;

  ProcessOutput output;
  while (started->stdout_pipe || started->stderr_pipe) {
    pollfd entries[2];
    nfds_t count = 0;
    if (started->stdout_pipe) entries[count++] = {started->stdout_pipe.get(), POLLIN, 0};
    if (started->stderr_pipe) entries[count++] = {started->stderr_pipe.get(), POLLIN, 0};
    const int timeout = poll_timeout(deadline);
    const int ready = ::poll(entries, count, slice_timeout(timeout, spec.stop));
    if (spec.stop.stop_requested()) return stop_process(*started->process);
    if (ready == 0 && timeout != 0) continue;
    if (ready < 0) {
      if (errno == EINTR) continue;
      const std::string failure = last_os_error_text();
      (void)started->process->kill();
      (void)started->process->wait();
      return std::unexpected(failure);
    }
    if (ready == 0) {
      output.timed_out = true;
      (void)started->process->kill();
      break;
    }
    for (nfds_t i = 0; i < count; ++i) {
      if (entries[i].revents == 0) continue;
      if (entries[i].fd == started->stdout_pipe.get()) {
        drain_once(started->stdout_pipe, output.stdout_bytes);
      } else {
        drain_once(started->stderr_pipe, output.stderr_bytes);
      }
    }
  }
  // Both streams can end long before the process does (a tool that closes
  // or redirects its output and runs on); the limit and the stop still hold then.
  while ((deadline || spec.stop.stop_possible()) && !output.timed_out) {
    const int timeout = poll_timeout(deadline);
    auto ended = started->process->wait_for(std::chrono::milliseconds(
        slice_timeout(timeout < 0 ? kStopCheckMs : timeout, spec.stop)));
    if (spec.stop.stop_requested()) return stop_process(*started->process);
    if (!ended) {
      (void)started->process->kill();
      (void)started->process->wait();
      return std::unexpected(ended.error());
    }
    if (*ended) break;
    if (timeout == 0) {
      output.timed_out = true;
      (void)started->process->kill();
    }
  }
  auto status = started->process->wait();
  if (!status) return std::unexpected(status.error());
  output.status = *status;
  return output;
}

}  // namespace lumeno::platform
