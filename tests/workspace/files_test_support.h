#pragma once

// Scratch folders and child processes for the file and folder command suites.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "support/temp_folder.h"

namespace lumeno::files_test {

// A temporary folder whose paths are plain strings, as the commands receive
// them.
class ScratchFolder {
 public:
  const std::string& path() const { return folder_.text(); }
  std::string operator/(std::string_view relative) const {
    return path() + "/" + std::string(relative);
  }

  // Writes a file, making the folders above it.
  std::string write(std::string_view relative, std::string_view bytes = "") const {
    const std::string file = *this / relative;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file;
  }

  std::string make_folder(std::string_view relative) const {
    const std::string folder = *this / relative;
    std::filesystem::create_directories(folder);
    return folder;
  }

  std::string link(std::string_view target, std::string_view relative) const {
    const std::string link_path = *this / relative;
    std::filesystem::create_directories(std::filesystem::path(link_path).parent_path());
    std::filesystem::create_symlink(std::string(target), link_path);
    return link_path;
  }

  // A chain of `depth` folders named `name`, one inside the other, with an
  // empty file `leaf` at the bottom; returns the leaf's path. Made one level at
  // a time: std::filesystem::create_directories refuses such depths.
  std::string make_nested(const std::string& name, int depth, const std::string& leaf) const {
    std::string at = path();
    for (int level = 0; level < depth; ++level) {
      at += "/" + name;
      if (::mkdir(at.c_str(), 0777) != 0 && errno != EEXIST) {
        ADD_FAILURE() << "mkdir at depth " << level << ": " << std::strerror(errno);
        return {};
      }
    }
    at += "/" + leaf;
    std::ofstream(at, std::ios::binary).put('x');
    return at;
  }

  // Names in the folder, the hidden ones included.
  std::set<std::string> names_in(std::string_view relative = "") const {
    std::set<std::string> names;
    const std::string folder = relative.empty() ? path() : *this / relative;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

 private:
  testing::TempFolder folder_{"files"};
};

inline std::string contents_of(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool is_link(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

inline bool exists_no_follow(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0;
}

inline constexpr uid_t kNobody = 65534;

// Runs `body` in a forked child and returns the text it produced, or nothing
// (after a failure was recorded) when the child did not finish within ten
// seconds or died. With `as_nobody`, the child first drops root, so
// permission checks apply to it; `*skipped` tells when that was impossible.
inline std::optional<std::string> run_in_child(const std::function<std::string()>& body,
                                               bool as_nobody, bool* skipped = nullptr) {
  if (skipped != nullptr) *skipped = false;
  int pipe_ends[2];
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return std::nullopt;
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_ends[0]);
    std::string text;
    if (as_nobody && ::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
      text = "\x01skip";
    } else {
      text = body();
    }
    std::string_view rest = text;
    while (!rest.empty()) {
      const ssize_t count = ::write(pipe_ends[1], rest.data(), rest.size());
      if (count <= 0) break;
      rest.remove_prefix(static_cast<std::size_t>(count));
    }
    ::_exit(0);
  }
  ::close(pipe_ends[1]);
  std::string text;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool ended = false;
  while (!ended) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd entry{pipe_ends[0], POLLIN, 0};
    if (left.count() <= 0 || ::poll(&entry, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[4096];
    const ssize_t count = ::read(pipe_ends[0], buffer, sizeof buffer);
    if (count <= 0) {
      ended = true;
    } else {
      text.append(buffer, static_cast<std::size_t>(count));
    }
  }
  ::close(pipe_ends[0]);
  if (!ended) ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    ADD_FAILURE() << "the child did not finish normally";
    return std::nullopt;
  }
  if (text == "\x01skip") {
    if (skipped != nullptr) *skipped = true;
    return std::nullopt;
  }
  return text;
}

// Runs `body` in a child whose files may not grow beyond a few bytes, so a
// write fails the way it does on a full disk.
inline std::optional<std::string> run_on_a_full_disk(const std::function<std::string()>& body) {
  return run_in_child(
      [&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4, 4};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        return body();
      },
      /*as_nobody=*/false);
}

// The error text of an outcome, or "ok".
template <typename Outcome>
std::string message_of(const Outcome& outcome) {
  return outcome ? std::string("ok") : outcome.error();
}

}  // namespace lumeno::files_test
