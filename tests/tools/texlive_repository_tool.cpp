// Writes the compile suites' small signed TeX Live repository into a folder,
// with the public key tlmgr must trust to read it, for tests that drive the
// whole program (the window tests) rather than link the back end.
//
// Usage: texlive_repository_tool FOLDER
// FOLDER must not exist yet. Makes FOLDER/repository and FOLDER/keyring, then
// prints one JSON object: the environment variables that point the program's
// tlmgr at them.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "lib/json.h"
#include "toolchain/compile_test_support.h"

namespace {

namespace fs = std::filesystem;
using lumeno::compile::test::LocalTexLiveRepository;
using lumeno::compile::test::TestSigningKey;

int fail(const std::string& text) {
  std::fputs(("texlive_repository_tool: " + text + "\n").c_str(), stderr);
  return 1;
}

// The shared set-up reports through test assertions; outside a test they land
// in the ad hoc result (and are printed by the default listener).
bool setup_failed() {
  return ::testing::UnitTest::GetInstance()->ad_hoc_test_result().Failed();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: texlive_repository_tool FOLDER\n", stderr);
    return 2;
  }
  const fs::path folder = fs::absolute(argv[1]);
  std::error_code error;
  if (!fs::create_directories(folder, error)) {
    return fail("cannot make " + folder.string() + (error ? ": " + error.message() : ": it exists"));
  }

  // The originals live in scratch folders that go when this program ends.
  const auto& repository = LocalTexLiveRepository::instance();
  const auto& key = TestSigningKey::instance();
  if (setup_failed()) return fail("the repository could not be made");

  const fs::path repository_copy = folder / "repository";
  fs::copy(repository.address(), repository_copy, fs::copy_options::recursive, error);
  if (error) return fail("cannot copy the repository: " + error.message());

  // gpg refuses a keyring folder that others may read.
  const fs::path keyring = folder / "keyring";
  fs::create_directory(keyring, error);
  if (!error) fs::permissions(keyring, fs::perms::owner_all, fs::perm_options::replace, error);
  if (error) return fail("cannot make the keyring folder: " + error.message());
  std::ofstream pubring(keyring / "pubring.gpg", std::ios::binary);
  pubring << key.public_key();
  pubring.close();
  if (!pubring) return fail("cannot write the public key into " + keyring.string());

  const lumeno::Json environment = {
      {"LUMENO_TEXLIVE_REPOSITORY", repository_copy.string()},
      {"TL_GNUPGHOME", keyring.string()},
  };
  std::fputs((environment.dump() + "\n").c_str(), stdout);
  return 0;
}
