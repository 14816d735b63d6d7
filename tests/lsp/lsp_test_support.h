#pragma once

// Shared by the language-server suites: short limits, bounded polling, and
// the scripted fake server started through a small launcher script (the
// client starts its server without arguments).

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "commands/lsp/lsp_limits.h"
#include "commands/lsp/lsp_state.h"
#include "lib/json.h"
#include "platform/test_helpers.h"

namespace lumeno::lsp_test {

using platform::test::TempDir;
using namespace std::chrono_literals;

// Bounds waits that should end soon, so a fault fails instead of hanging.
inline constexpr std::chrono::milliseconds kPatience{15'000};

// For calls that should succeed: generous, so a loaded machine cannot fail them.
inline LspLimits patient_limits() {
  LspLimits limits;
  limits.request = kPatience;
  limits.write = kPatience;
  limits.server_end = kPatience;
  return limits;
}

// For calls whose time-out is the point.
inline LspLimits short_limits(std::chrono::milliseconds request = 400ms,
                              std::chrono::milliseconds write = 400ms) {
  LspLimits limits;
  limits.request = request;
  limits.write = write;
  limits.server_end = kPatience;
  return limits;
}

// Polls the condition until it holds or the limit passes.
template <typename Condition>
bool eventually(Condition condition, std::chrono::milliseconds limit = kPatience) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

inline void make_executable_script(const std::filesystem::path& path, const std::string& body) {
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  std::filesystem::permissions(path, std::filesystem::perms::owner_all |
                                         std::filesystem::perms::group_read |
                                         std::filesystem::perms::group_exec);
}

inline std::string shell_quoted(const std::string& text) { return "'" + text + "'"; }

// A launcher for the fake server with the given rules, and its log.
class FakeServer {
 public:
  FakeServer(const TempDir& dir, const std::vector<std::string>& rules,
             const std::string& name = "fake-texlab") {
    static int count = 0;
    stem_ = name + "-" + std::to_string(::getpid()) + "-" + std::to_string(count++);
    log_ = dir.path() / (stem_ + ".log");
    program_ = dir.path() / stem_;
    std::string command = "exec " + shell_quoted(std::string(LUMENO_TEST_TOOLS_DIR) +
                                                 "/fake_lsp_server") +
                          " " + shell_quoted(log_.string());
    for (const auto& rule : rules) command += " " + shell_quoted(rule);
    make_executable_script(program_, command);
  }

  std::string program() const { return program_.string(); }

  std::vector<std::string> lines() const {
    std::vector<std::string> lines;
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // The bodies received, in order.
  std::vector<Json> frames() const {
    std::vector<Json> frames;
    for (const auto& line : lines()) {
      if (!line.starts_with("#")) frames.push_back(Json::parse(line, nullptr, false));
    }
    return frames;
  }

  std::vector<std::string> methods() const {
    std::vector<std::string> methods;
    for (const auto& frame : frames()) methods.push_back(frame.value("method", "(reply)"));
    return methods;
  }

  bool wait_for_method(const std::string& method) const {
    return eventually([&] {
      for (const auto& received : methods()) {
        if (received == method) return true;
      }
      return false;
    });
  }

  std::optional<std::string> header(const std::string& key) const {
    for (const auto& line : lines()) {
      if (line.starts_with("#" + key + " ")) return line.substr(key.size() + 2);
    }
    return std::nullopt;
  }

  std::optional<pid_t> pid() const {
    auto text = header("PID");
    if (!text) return std::nullopt;
    return static_cast<pid_t>(std::stol(*text));
  }

  // Processes running this server now, as the launcher script or the server
  // itself (both name files whose names hold the unique stem). Ended
  // processes that were reaped are gone from the list.
  int running_processes() const {
    int running = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
      std::ifstream in(entry.path() / "cmdline", std::ios::binary);
      const std::string command_line((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
      if (command_line.find(stem_) != std::string::npos) ++running;
    }
    return running;
  }

 private:
  std::string stem_;
  std::filesystem::path log_;
  std::filesystem::path program_;
};

inline std::shared_ptr<platform::ChildProcess> server_process(LspState& state) {
  auto slot = state.texlab_process.lock();
  return slot->server ? slot->server->process : nullptr;
}

}  // namespace lumeno::lsp_test
