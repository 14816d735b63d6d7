#pragma once

// Shared by the compile suites: scratch folders, a channel that can be waited
// on, a small local TeX Live repository and a user-mode tlmgr set-up.

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "lib/channel.h"
#include "lib/json.h"
#include "platform/environment.h"
#include "platform/process_output.h"
#include "support/temp_folder.h"

namespace lumeno::compile::test {

using namespace std::chrono_literals;

// A temporary folder that also holds the tools' stand-in scripts.
class ScratchFolder : public testing::TempFolder {
 public:
  explicit ScratchFolder(std::string_view purpose = "compile") : TempFolder(purpose) {}

  // A script that runs under /bin/sh, made executable.
  std::filesystem::path write_script(const std::string& relative, std::string_view body) const {
    const auto file = write(relative, "#!/bin/sh\n" + std::string(body));
    std::filesystem::permissions(file, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add);
    return file;
  }
};

// A progress channel that records every message and lets a test wait for one.
class MessageLog : public Channel {
 public:
  std::uint32_t id() const override { return 1; }

  std::expected<void, std::string> send(std::string json_text) override {
    {
      std::lock_guard lock(mutex_);
      if (closed_) return std::unexpected(std::string("the channel is closed"));
      messages_.push_back(std::move(json_text));
    }
    changed_.notify_all();
    return {};
  }

  void close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }

  std::vector<std::string> messages() {
    std::lock_guard lock(mutex_);
    return messages_;
  }

  std::vector<Json> parsed() {
    std::vector<Json> parsed;
    for (const auto& text : messages()) parsed.push_back(Json::parse(text));
    return parsed;
  }

  // Waits until some message satisfies `match`; false when `limit` passes first.
  bool wait_for(const std::function<bool(const Json&)>& match,
                std::chrono::milliseconds limit = 60s) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] {
      for (const auto& text : messages_) {
        if (match(Json::parse(text))) return true;
      }
      return false;
    });
  }

  // Waits for the run's final message (Finished or Error) and returns it.
  std::optional<Json> wait_for_final(std::chrono::milliseconds limit = 90s) {
    if (!wait_for(is_final, limit)) return std::nullopt;
    for (const auto& message : parsed()) {
      if (is_final(message)) return std::optional<Json>(std::in_place, message);
    }
    return std::nullopt;
  }

  static bool is_final(const Json& message) {
    return message["type"] == "Finished" || message["type"] == "Error";
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> messages_;
  bool closed_ = false;
};

// The "line" of a line message; empty for the other kinds.
inline std::string line_of(const Json& message) { return message.value("line", std::string()); }

// The "message" of a PackageInstall or Error; empty for the other kinds.
inline std::string text_of(const Json& message) {
  return message.contains("message") && message["message"].is_string()
             ? message["message"].get<std::string>()
             : std::string();
}

// Checks the condition until it holds or `limit` passes; for conditions no
// one signals (a file appearing, a recording channel filling).
inline bool wait_until(const std::function<bool()>& condition,
                       std::chrono::milliseconds limit = 60s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// The messages that are not engine output, as short texts, for checking the
// order of a run's steps: "PackageInstall:<message>", "Finished:<success>",
// "Error:<message>", and the pipeline's own lines ("Running bibtex...", "...
// failed to start: ...").
inline std::vector<std::string> step_summary(const std::vector<Json>& messages) {
  std::vector<std::string> steps;
  for (const auto& message : messages) {
    const std::string type = message["type"];
    if (type == "PackageInstall") {
      steps.push_back("PackageInstall:" + message["message"].get<std::string>());
    } else if (type == "Finished") {
      steps.push_back(std::string("Finished:") + (message["success"] ? "true" : "false"));
    } else if (type == "Error") {
      steps.push_back("Error:" + message["message"].get<std::string>());
    } else {
      const std::string line = line_of(message);
      if (line.starts_with("Running ") || line.find(" failed to start: ") != std::string::npos) {
        steps.push_back(line);
      }
    }
  }
  return steps;
}

inline platform::ProcessOutput run_or_fail(const std::string& program,
                                           std::vector<std::string> arguments,
                                           const platform::Environment& environment = {},
                                           std::optional<std::string> folder = std::nullopt) {
  platform::ProcessSpec spec;
  spec.program = program;
  spec.arguments = std::move(arguments);
  if (folder) spec.working_directory = *folder;
  for (const auto& entry : environment.entries()) {
    const auto equals = entry.find('=');
    spec.environment.set(entry.substr(0, equals), entry.substr(equals + 1));
  }
  auto output = platform::run_to_end(spec, std::chrono::milliseconds(60s));
  if (!output) {
    ADD_FAILURE() << program << " could not be started: " << output.error();
    return {};
  }
  EXPECT_FALSE(output->timed_out) << program;
  return std::move(*output);
}

// An OpenPGP key of the tests' own, made once per test program, standing in
// for TeX Live's: the local repository signs with it, and tlmgr is told to
// trust it (TL_GNUPGHOME names the keyring tlmgr checks signatures against).
class TestSigningKey {
 public:
  static const TestSigningKey& instance() {
    static const TestSigningKey key;
    return key;
  }

  // Writes an armored detached signature of `file` to `file`.asc.
  void sign(const std::filesystem::path& file) const {
    const auto signed_file =
        run_or_fail("gpg", {"--batch", "--quiet", "--yes", "--pinentry-mode", "loopback",
                            "--passphrase", "", "--armor", "--detach-sign", "-o",
                            file.string() + ".asc", file.string()},
                    gnupg_environment());
    EXPECT_TRUE(signed_file.status.success()) << signed_file.stderr_bytes;
  }

  // The public key as a binary export.
  const std::string& public_key() const { return public_key_; }

 private:
  TestSigningKey() : gnupg_("gnupg") {
    std::filesystem::permissions(gnupg_.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    // RSA: tlmgr takes a signature file under 300 bytes for a broken download.
    const auto made = run_or_fail("gpg", {"--batch", "--quiet", "--pinentry-mode", "loopback",
                                          "--passphrase", "", "--quick-gen-key",
                                          "Lumeno Test <test@example.invalid>", "rsa2048", "sign",
                                          "never"},
                                  gnupg_environment());
    EXPECT_TRUE(made.status.success()) << made.stderr_bytes;
    public_key_ = run_or_fail("gpg", {"--batch", "--export"}, gnupg_environment()).stdout_bytes;
    EXPECT_FALSE(public_key_.empty());
  }

  ~TestSigningKey() {
    platform::ProcessSpec spec;
    spec.program = "gpgconf";
    spec.arguments = {"--kill", "gpg-agent"};
    spec.environment.set("GNUPGHOME", gnupg_.text());
    (void)platform::run_to_end(spec, std::chrono::milliseconds(10s));
  }

  platform::Environment gnupg_environment() const {
    auto environment = platform::Environment::current();
    environment.set("GNUPGHOME", gnupg_.text());
    return environment;
  }

  ScratchFolder gnupg_;
  std::string public_key_;
};

// A TeX Live network repository in a folder, as tlmgr reads one: a package
// database with its checksum, signed, and one archive per package. It offers
// "lumenodemo" (relocatable, so user mode installs it; its style defines
// \lumenodemo) and "lumenofixed" (not relocatable: user-mode tlmgr refuses it
// but still ends with code 0). Built once per test program; the tampered one's
// checksum file was changed after it was signed.
class LocalTexLiveRepository {
 public:
  static const LocalTexLiveRepository& instance() {
    static const LocalTexLiveRepository repository(false);
    return repository;
  }

  static const LocalTexLiveRepository& tampered() {
    static const LocalTexLiveRepository repository(true);
    return repository;
  }

  std::string address() const { return folder_.text(); }

 private:
  explicit LocalTexLiveRepository(bool tampered) : folder_("texlive-repository") {
    std::string database =
        "name 00texlive.config\ncategory TLCore\nrevision 1\n"
        "depend container_format/tar.xz\ndepend release/2022\ndepend minrelease/2016\n\n";
    database += package("lumenodemo", true,
                        "\\ProvidesPackage{lumenodemo}\n\\newcommand\\lumenodemo{Demo text}\n");
    database += package("lumenofixed", false, "\\ProvidesPackage{lumenofixed}\n");
    folder_.write("tlpkg/texlive.tlpdb", database);
    // tlmgr reads the checksum as a line: without its line end it calls the
    // download corrupted.
    const std::string checksum = sha512_of(folder_.path() / "tlpkg/texlive.tlpdb") + "\n";
    const auto checksum_file = folder_.write("tlpkg/texlive.tlpdb.sha512", checksum);
    TestSigningKey::instance().sign(checksum_file);
    // Still the right digest, but no longer the signed text.
    if (tampered) folder_.write("tlpkg/texlive.tlpdb.sha512", checksum + "\n");
  }

  // Writes the package's archive and returns its database entry.
  std::string package(const std::string& name, bool relocatable, const std::string& style) {
    const std::string tree = relocatable ? "" : "texmf-dist/";
    const std::string runfile = "tex/latex/" + name + "/" + name + ".sty";
    const std::string listed = (relocatable ? "RELOC/" : "texmf-dist/") + runfile;
    const std::string header = "name " + name + "\ncategory Package\nrevision 1\n" +
                               (relocatable ? "relocated 1\n" : "");
    ScratchFolder staging("texlive-package");
    staging.write(tree + runfile, style);
    staging.write("tlpkg/tlpobj/" + name + ".tlpobj",
                  header + "runfiles size=1\n " + listed + "\n");
    const auto archive = folder_.path() / "archive" / (name + ".tar.xz");
    std::filesystem::create_directories(archive.parent_path());
    const std::string top = relocatable ? "tex" : "texmf-dist";
    const auto packed = run_or_fail("tar", {"-cJf", archive.string(), top, "tlpkg"},
                                    platform::Environment::current(), staging.text());
    EXPECT_TRUE(packed.status.success()) << packed.stderr_bytes;
    return header + "containersize " + std::to_string(std::filesystem::file_size(archive)) +
           "\ncontainerchecksum " + sha512_of(archive) + "\nrunfiles size=1\n " + listed +
           "\n\n";
  }

  static std::string sha512_of(const std::filesystem::path& file) {
    const auto output = run_or_fail("sha512sum", {file.string()});
    return output.stdout_bytes.substr(0, output.stdout_bytes.find(' '));
  }

  ScratchFolder folder_;
};

// A fresh home folder, as a new user account has it (no TeX tree of its own,
// no tlmgr settings), and an environment for the tools: the program's own with
// HOME here, the repository setting pointing at the local repository, so no
// test ever reaches the network, and tlmgr's keyring holding the test key in
// place of TeX Live's, so its signature check runs as it does for users.
class TlmgrHome {
 public:
  explicit TlmgrHome(const LocalTexLiveRepository& repository = LocalTexLiveRepository::instance())
      : home_("home") {
    environment_ = platform::Environment::current();
    environment_.set("HOME", home_.text());
    environment_.remove("TEXMFHOME");
    environment_.set("LUMENO_TEXLIVE_REPOSITORY", repository.address());
    // tlmgr writes its trust database beside the keyring: one per home.
    const auto keyring = home_.write("tlmgr-keyring/pubring.gpg",
                                     TestSigningKey::instance().public_key());
    std::filesystem::permissions(keyring.parent_path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    environment_.set("TL_GNUPGHOME", keyring.parent_path().string());
  }

  const platform::Environment& environment() const { return environment_; }
  const ScratchFolder& folder() const { return home_; }

  // Where user-mode tlmgr keeps its package database.
  std::filesystem::path user_database() const {
    return home_.path() / "texmf/tlpkg/texlive.tlpdb";
  }

 private:
  ScratchFolder home_;
  platform::Environment environment_;
};

}  // namespace lumeno::compile::test
