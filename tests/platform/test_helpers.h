#pragma once

// Small helpers shared by the platform suites: scratch folders, shell-run
// children and blocking reads of their pipes.

#include <poll.h>
extern "C" {  // glibc 2.36's header lacks the C linkage block
#include <sys/pidfd.h>
}
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/child_process.h"
#include "platform/unique_fd.h"
#include "support/temp_folder.h"

namespace lumeno::platform::test {

// A folder of its own, removed with everything in it when the object goes away.
using TempDir = testing::TempFolder;

// A spec that runs `script` with /bin/sh; extra words become $0, $1, ...
inline ProcessSpec shell(std::string script, std::vector<std::string> words = {}) {
  ProcessSpec spec;
  spec.program = "/bin/sh";
  spec.arguments = {"-c", std::move(script)};
  spec.arguments.insert(spec.arguments.end(), words.begin(), words.end());
  return spec;
}

inline StartedProcess start_or_fail(const ProcessSpec& spec) {
  auto started = start_process(spec);
  if (!started) {
    ADD_FAILURE() << "could not start " << spec.program << ": " << started.error();
    return {};
  }
  return std::move(*started);
}

// Everything the stream yields until its end.
inline std::string read_all(const UniqueFd& stream) {
  std::string bytes;
  char buffer[4096];
  for (;;) {
    const ssize_t count = ::read(stream.get(), buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(count));
  }
}

// One line without its line feed, read byte by byte so nothing after it is
// consumed; nothing when the stream ends first.
inline std::optional<std::string> read_line(const UniqueFd& stream) {
  std::string line;
  for (;;) {
    char byte = 0;
    const ssize_t count = ::read(stream.get(), &byte, 1);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return std::nullopt;
    if (byte == '\n') return line;
    line.push_back(byte);
  }
}

inline bool write_all(const UniqueFd& stream, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = ::write(stream.get(), bytes.data(), bytes.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

// Bounds a wait that should end at once, so a fault fails instead of hanging.
inline constexpr std::chrono::milliseconds kPatience{10'000};

// The process's end within kPatience; a process still running then is killed
// so the test fails instead of leaving it behind.
inline std::optional<ExitStatus> end_of(ChildProcess& process) {
  auto status = process.wait_for(kPatience);
  if (!status) {
    ADD_FAILURE() << "wait failed: " << status.error();
    return std::nullopt;
  }
  if (!*status) {
    ADD_FAILURE() << "process " << process.id() << " still running after " << kPatience.count()
                  << " ms";
    (void)process.kill();
    (void)process.wait();
    return std::nullopt;
  }
  return **status;
}

#ifdef P_PIDFD
inline constexpr idtype_t kPidfdId = P_PIDFD;
#else
inline constexpr auto kPidfdId = static_cast<idtype_t>(3);
#endif

// A pidfd of our own, so a test can watch a process without collecting it.
inline UniqueFd watch(pid_t pid) {
  UniqueFd fd(::pidfd_open(pid, 0));
  EXPECT_TRUE(fd.valid()) << std::strerror(errno);
  return fd;
}

inline bool ends_within(const UniqueFd& pidfd, std::chrono::milliseconds limit) {
  pollfd entry{pidfd.get(), POLLIN, 0};
  return ::poll(&entry, 1, static_cast<int>(limit.count())) == 1;
}

// Blocks until the process has ended, leaving it to be collected.
inline void wait_until_ended_uncollected(const UniqueFd& pidfd) {
  siginfo_t info{};
  ASSERT_EQ(::waitid(kPidfdId, static_cast<id_t>(pidfd.get()), &info, WEXITED | WNOWAIT), 0)
      << std::strerror(errno);
}

// Whether the process has ended and someone has collected its status.
inline bool collected(const UniqueFd& pidfd) {
  siginfo_t info{};
  return ::waitid(kPidfdId, static_cast<id_t>(pidfd.get()), &info,
                  WEXITED | WNOHANG | WNOWAIT) != 0 &&
         errno == ECHILD;
}

}  // namespace lumeno::platform::test
