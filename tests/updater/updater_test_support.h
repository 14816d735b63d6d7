#pragma once

// Shared by the updater suites: signing keys and signatures made with
// Debian's minisign at test time, and snapshots of folders.

#include <gtest/gtest.h>
#include <sodium.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/process_output.h"
#include "platform/test_helpers.h"

namespace lumeno::updater_test {

using platform::test::TempDir;

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string base64_of(const std::string& bytes) {
  std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  text.pop_back();  // the terminating zero
  return text;
}

// Runs minisign without a terminal; fails the test unless it succeeds.
inline void run_minisign(const std::vector<std::string>& arguments) {
  platform::ProcessSpec spec;
  spec.program = "minisign";
  spec.arguments = arguments;
  const auto output = platform::run_to_end(spec, std::chrono::seconds(30));
  ASSERT_TRUE(output.has_value()) << output.error();
  ASSERT_TRUE(output->status.success()) << output->stdout_bytes << output->stderr_bytes;
}

// A key pair without a password, in `folder`.
struct SigningKey {
  std::filesystem::path public_file;
  std::filesystem::path secret_file;

  SigningKey(const std::filesystem::path& folder, const std::string& name)
      : public_file(folder / (name + ".pub")), secret_file(folder / (name + ".key")) {
    run_minisign({"-G", "-W", "-p", public_file.string(), "-s", secret_file.string()});
  }

  std::string public_text() const { return read_file(public_file); }

  // The signature file's text for `file`: prehashed unless `legacy`.
  std::string sign(const std::filesystem::path& file, bool legacy = false,
                   const std::string& trusted_comment = "timestamp:0\tfile:package") const {
    const auto signature = file.string() + (legacy ? ".legacy.minisig" : ".minisig");
    std::vector<std::string> arguments = {"-S", "-s", secret_file.string(), "-m", file.string(),
                                          "-x", signature, "-t", trusted_comment};
    if (legacy) arguments.insert(arguments.begin() + 1, "-l");
    run_minisign(arguments);
    return read_file(signature);
  }
};

// Every file and folder below `folder`, with a file's bytes, for comparing a
// folder before and after.
inline std::map<std::string, std::string> snapshot(const std::filesystem::path& folder) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    const auto name = entry.path().lexically_relative(folder).string();
    if (entry.is_symlink()) {
      entries[name] = "link to " + std::filesystem::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      entries[name] = "folder";
    } else {
      entries[name] = read_file(entry.path());
    }
  }
  return entries;
}

// The names in `folder`.
inline std::vector<std::string> names_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace lumeno::updater_test
