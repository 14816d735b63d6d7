#pragma once

// A scratch application for the settings and account commands: its
// configuration folder lies in a temporary folder, and its sign-in token in a
// secret-store entry of its own, removed afterwards, so tests never touch the
// user's settings and may run side by side.

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "commands/auth/auth_commands.h"
#include "config/config_commands.h"
#include "lib/command_dispatcher.h"
#include "platform/secret_store.h"
#include "platform/secret_test_helpers.h"
#include "platform/test_helpers.h"
#include "support/recording_sinks.h"

namespace lumeno::testing {

inline std::string file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class SettingsSandbox {
 public:
  explicit SettingsSandbox(platform::Environment extra = {})
      : app(environment_for(folder_.path(), std::move(extra))), secret_id_(unique_secret_id()) {
    app.states.settings.secrets = platform::SecretStore(secret_id_);
  }
  SettingsSandbox(const SettingsSandbox&) = delete;
  SettingsSandbox& operator=(const SettingsSandbox&) = delete;
  ~SettingsSandbox() { (void)secrets().clear(); }

  const std::filesystem::path& root() const { return folder_.path(); }
  std::filesystem::path config_folder() const { return root() / "xdg-config" / "app.lumeno.desktop"; }
  std::filesystem::path config_file() const { return config_folder() / "config.json"; }
  const platform::SecretStore& secrets() const { return app.states.settings.secrets; }
  const std::string& secret_id() const { return secret_id_; }

  void write_config(std::string_view bytes) const {
    std::filesystem::create_directories(config_folder());
    std::ofstream out(config_file(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  // Calls a command of the settings or account tables through the dispatcher.
  CallAnswer call(const std::string& command, Json arguments = Json::object()) {
    const std::string id = std::to_string(next_call_++);
    dispatcher_.invoke(CallRequest(command, std::move(arguments), book_.responder(id)));
    auto answer = book_.wait_for(id, std::chrono::seconds(60));
    if (!answer) {
      ADD_FAILURE() << command << " did not answer";
      return {};
    }
    return *answer;
  }

 private:
  static platform::Environment environment_for(const std::filesystem::path& root,
                                               platform::Environment extra) {
    extra.set("HOME", (root / "home").string());
    extra.set("XDG_CONFIG_HOME", (root / "xdg-config").string());
    return extra;
  }

  static std::vector<CommandRow> rows() {
    auto all = config_command_rows();
    for (auto& row : auth_command_rows()) all.push_back(std::move(row));
    return all;
  }

  platform::test::TempDir folder_;
  // Outlives the application, whose tasks answer into it.
  AnswerBook book_;

 public:
  TestApp app;

 private:
  std::string secret_id_;
  CommandTable table_{rows()};
  CommandDispatcher dispatcher_{table_, app.tasks, app.handle};
  // Calls may come from several threads at once (the concurrency tests): each
  // must get an id of its own, or two callers would wait for one answer.
  std::atomic<int> next_call_{0};
};

}  // namespace lumeno::testing
