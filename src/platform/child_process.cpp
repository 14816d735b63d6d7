#include "platform/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
// glibc 2.36's header lacks the C linkage block.
extern "C" {
#include <sys/pidfd.h>
}
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <cstdio>
#include <thread>

#include "platform/os_error.h"

namespace lumeno::platform {
namespace {

#ifdef P_PIDFD
constexpr idtype_t kPidfdId = P_PIDFD;
#else
constexpr auto kPidfdId = static_cast<idtype_t>(3);  // Linux 5.4 and later
#endif

std::unexpected<std::string> os_failure(int error_number) {
  return std::unexpected(os_error_text(error_number));
}

// Waits until the pidfd reports the end of its process, or the limit passes.
// Returns true when the process has ended.
std::expected<bool, std::string> poll_for_end(int pidfd, int timeout_ms) {
  pollfd entry{pidfd, POLLIN, 0};
  for (;;) {
    const int ready = ::poll(&entry, 1, timeout_ms);
    if (ready > 0) return true;
    if (ready == 0) return false;
    if (errno != EINTR) return os_failure(errno);
  }
}

ExitStatus to_exit_status(const siginfo_t& info) {
  if (info.si_code == CLD_EXITED) return ExitStatus{info.si_status, std::nullopt};
  return ExitStatus{std::nullopt, info.si_status};
}

std::expected<Pipe, std::string> make_pipe() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return os_failure(errno);
  return Pipe{UniqueFd(ends[0]), UniqueFd(ends[1])};
}

// posix_spawn's attribute and file-action objects, destroyed on every path.
class SpawnAttributes {
 public:
  SpawnAttributes() { ::posix_spawnattr_init(&attributes_); }
  ~SpawnAttributes() { ::posix_spawnattr_destroy(&attributes_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  posix_spawnattr_t* get() { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
};

class SpawnFileActions {
 public:
  SpawnFileActions() { ::posix_spawn_file_actions_init(&actions_); }
  ~SpawnFileActions() { ::posix_spawn_file_actions_destroy(&actions_); }
  SpawnFileActions(const SpawnFileActions&) = delete;
  SpawnFileActions& operator=(const SpawnFileActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

int configure_attributes(SpawnAttributes& attributes) {
  // Our own signal dispositions must not leak into the child: the program
  // ignores SIGPIPE, and an engine that inherited that would see write errors
  // instead of ending. Its own process group lets a stop reach the tools it runs.
  sigset_t defaults;
  sigfillset(&defaults);
  sigdelset(&defaults, SIGKILL);
  sigdelset(&defaults, SIGSTOP);
  sigset_t empty_mask;
  sigemptyset(&empty_mask);
  if (int error = ::posix_spawnattr_setsigdefault(attributes.get(), &defaults)) return error;
  if (int error = ::posix_spawnattr_setsigmask(attributes.get(), &empty_mask)) return error;
  if (int error = ::posix_spawnattr_setpgroup(attributes.get(), 0)) return error;
  const short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP;
  return ::posix_spawnattr_setflags(attributes.get(), flags);
}

std::vector<char*> pointer_list(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  pointers.reserve(strings.size() + 1);
  for (auto& text : strings) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

ChildProcess::~ChildProcess() {
  std::lock_guard lock(mutex_);
  if (status_ || !pidfd_) return;
  auto ended = poll_for_end(pidfd_.get(), 0);
  if (ended && *ended) {
    (void)reap_locked();
    return;
  }
  // Still running: someone must collect its status when it ends, or it stays a
  // zombie. The thread owns the pidfd from here on.
  try {
    std::thread([pidfd = std::move(pidfd_)] {
      siginfo_t info{};
      while (::waitid(kPidfdId, static_cast<id_t>(pidfd.get()), &info, WEXITED) != 0 &&
             errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
    std::fprintf(stderr, "[process] could not start a reaper for process %d\n", pid_);
  }
}

std::expected<void, std::string> ChildProcess::kill() {
  std::lock_guard lock(mutex_);
  // Once reaped the pid may belong to someone else: never signal it then.
  if (status_) return {};
  if (::pidfd_send_signal(pidfd_.get(), SIGKILL, nullptr, 0) != 0 && errno != ESRCH) {
    return os_failure(errno);
  }
  // The leader is unreaped here, so its pid still names our process group.
  ::kill(-pid_, SIGKILL);
  return {};
}

std::expected<ExitStatus, std::string> ChildProcess::wait() {
  auto ended = poll_for_end(pidfd_.get(), -1);
  if (!ended) return std::unexpected(ended.error());
  std::lock_guard lock(mutex_);
  return reap_locked();
}

std::expected<std::optional<ExitStatus>, std::string> ChildProcess::wait_for(
    std::chrono::milliseconds limit) {
  {
    std::lock_guard lock(mutex_);
    if (status_) return status_;
  }
  // poll() takes an int of milliseconds, and a negative one means forever.
  const auto clamped = std::clamp<std::chrono::milliseconds::rep>(
      limit.count(), 0, std::numeric_limits<int>::max());
  auto ended = poll_for_end(pidfd_.get(), static_cast<int>(clamped));
  if (!ended) return std::unexpected(ended.error());
  if (!*ended) return std::optional<ExitStatus>();
  std::lock_guard lock(mutex_);
  auto status = reap_locked();
  if (!status) return std::unexpected(status.error());
  return std::optional<ExitStatus>(*status);
}

std::expected<ExitStatus, std::string> ChildProcess::reap_locked() {
  if (status_) return *status_;
  siginfo_t info{};
  while (::waitid(kPidfdId, static_cast<id_t>(pidfd_.get()), &info, WEXITED) != 0) {
    if (errno != EINTR) return os_failure(errno);
  }
  status_ = to_exit_status(info);
  return *status_;
}

std::expected<StartedProcess, std::string> start_process(const ProcessSpec& spec) {
  // The system cuts a C string at its first NUL: such an argument would reach
  // the program as some other text.
  const auto holds_nul = [](const std::string& text) { return text.find('\0') != std::string::npos; };
  if (holds_nul(spec.program) || std::any_of(spec.arguments.begin(), spec.arguments.end(), holds_nul) ||
      (spec.working_directory && holds_nul(spec.working_directory->native()))) {
    return os_failure(EINVAL);
  }
  std::optional<Pipe> stdin_pipe;
  if (spec.stdin_mode == StdinMode::Pipe) {
    auto created = make_pipe();
    if (!created) return std::unexpected(created.error());
    stdin_pipe = std::move(*created);
  }
  auto stdout_pipe = make_pipe();
  if (!stdout_pipe) return std::unexpected(stdout_pipe.error());
  auto stderr_pipe = make_pipe();
  if (!stderr_pipe) return std::unexpected(stderr_pipe.error());

  SpawnFileActions actions;
  switch (spec.stdin_mode) {
    case StdinMode::Null:
      ::posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
      break;
    case StdinMode::Pipe:
      ::posix_spawn_file_actions_adddup2(actions.get(), stdin_pipe->read_end.get(), STDIN_FILENO);
      break;
    case StdinMode::Inherit:
      break;
  }
  ::posix_spawn_file_actions_adddup2(actions.get(), stdout_pipe->write_end.get(), STDOUT_FILENO);
  ::posix_spawn_file_actions_adddup2(actions.get(), stderr_pipe->write_end.get(), STDERR_FILENO);
  if (spec.working_directory) {
    ::posix_spawn_file_actions_addchdir_np(actions.get(), spec.working_directory->c_str());
  }

  SpawnAttributes attributes;
  if (int error = configure_attributes(attributes)) return os_failure(error);

  std::vector<std::string> argv_strings;
  argv_strings.reserve(spec.arguments.size() + 1);
  argv_strings.push_back(spec.program);
  argv_strings.insert(argv_strings.end(), spec.arguments.begin(), spec.arguments.end());
  auto argv = pointer_list(argv_strings);

  Environment environment = Environment::current();
  spec.environment.apply_to(environment);
  auto env_strings = environment.entries();
  auto envp = pointer_list(env_strings);

  const bool has_folder = spec.program.find('/') != std::string::npos;
  pid_t pid = 0;
  const int error = has_folder ? ::posix_spawn(&pid, spec.program.c_str(), actions.get(),
                                               attributes.get(), argv.data(), envp.data())
                               : ::posix_spawnp(&pid, spec.program.c_str(), actions.get(),
                                                attributes.get(), argv.data(), envp.data());
  if (error != 0) return os_failure(error);

  UniqueFd pidfd(::pidfd_open(pid, 0));
  if (!pidfd) {
    const int open_error = errno;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return os_failure(open_error);
  }

  StartedProcess started;
  started.process = std::make_shared<ChildProcess>(pid, std::move(pidfd));
  if (stdin_pipe) started.stdin_pipe = std::move(stdin_pipe->write_end);
  started.stdout_pipe = std::move(stdout_pipe->read_end);
  started.stderr_pipe = std::move(stderr_pipe->read_end);
  return started;
}

}  // namespace lumeno::platform
