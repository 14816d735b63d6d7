// SHA-256 against the published test vectors, and across block boundaries
// against the system's sha256sum.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/process_output.h"
#include "platform/sha256.h"

namespace lumeno::platform {
namespace {

// The million-byte input is exactly 15625 blocks of 64 bytes, so its padding needs a block of its
// own.
TEST(Sha256, PublishedVectors) {
  struct Case {
    std::string input;
    const char* digest;
  };
  const std::vector<Case> cases = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(1'000'000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& c : cases) {
    // Only the first 20 characters label a failure, which keeps the million-byte input out of the
    // log.
    SCOPED_TRACE(c.input.substr(0, 20));
    EXPECT_EQ(sha256_hex(c.input), c.digest);
  }
}

TEST(Sha256, LengthsAroundBlockBoundariesMatchSha256sum) {
  // Padding adds at least 9 bytes, a marker byte and an 8-byte length. So 55 bytes just fill one
  // block (55 + 9 = 64) and 56 spill into a second; 119 and 120 repeat this at 128.
  for (const std::size_t length : {55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 128u}) {
    SCOPED_TRACE(length);
    const std::string input(length, 'x');
    ProcessSpec spec;
    spec.program = "/bin/sh";
    spec.arguments = {"-c", "head -c " + std::to_string(length) + " /dev/zero | tr '\\0' x | sha256sum"};
    const auto output = run_to_end(spec);
    ASSERT_TRUE(output) << output.error();
    // sha256sum prints the file name after the digest, so only the first 64 characters, the hex
    // digits, are compared.
    EXPECT_EQ(output->stdout_bytes.substr(0, 64), sha256_hex(input));
  }
}

}  // namespace
}  // namespace lumeno::platform
