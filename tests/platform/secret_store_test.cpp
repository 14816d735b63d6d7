/*
 * Exercises SecretStore in two ways: directly, against the session's own store, and through a
 * separate probe program whose bus address the test picks. The probe prints its outcome on stdout,
 * which the failure tests compare. Giving the address to a child keeps this process's own
 * environment, and with it the direct test, unaffected.
 */
#include "platform/secret_store.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

#include "platform/process_output.h"
#include "platform/secret_test_helpers.h"
#include "platform/test_helpers.h"

namespace lumeno::platform {
namespace {

using testing::unique_secret_id;

// Removes the test's entry whatever happens.
struct ScratchEntry {
  // A fresh id for each object keeps entries apart, and the destructor also runs when an ASSERT
  // returns early. Its result is dropped because a destructor has no caller to report to.
  SecretStore store{unique_secret_id()};
  ~ScratchEntry() { (void)store.clear(); }
};

TEST(SecretStore, StoresLooksUpReplacesAndClearsOneEntry) {
  ScratchEntry entry;
  ScratchEntry neighbour;
  EXPECT_EQ(testing::stored_secret(entry.store), std::optional<std::string>());
  ASSERT_TRUE(entry.store.store("first token"));
  // Storing over an existing entry must replace it, and the non-ASCII UTF-8 text must come back
  // byte for byte.
  ASSERT_TRUE(entry.store.store("caf\xC3\xA9 \xE2\x9C\x93 second"));
  EXPECT_EQ(testing::stored_secret(entry.store), std::optional<std::string>("caf\xC3\xA9 \xE2\x9C\x93 second"));
  // Another application's entry is another entry.
  EXPECT_EQ(testing::stored_secret(neighbour.store), std::optional<std::string>());
  ASSERT_TRUE(entry.store.clear());
  EXPECT_EQ(testing::stored_secret(entry.store), std::optional<std::string>());
  EXPECT_TRUE(entry.store.clear()) << "no entry is no failure";
}

// The probe runs one call in a child whose session bus the test chooses.
ProcessOutput run_probe(const std::string& bus_address, const std::string& limit_ms,
                        const std::string& action) {
  ProcessSpec spec;
  spec.program = std::string(LUMENO_TEST_TOOLS_DIR) + "/secret_store_probe";
  spec.arguments = {unique_secret_id(), limit_ms, action};
  if (action == "store") spec.arguments.push_back("probe-token");
  spec.environment.set("DBUS_SESSION_BUS_ADDRESS", bus_address);
  auto output = run_to_end(spec, std::chrono::seconds(30));
  EXPECT_TRUE(output) << output.error();
  // A probe that failed to run has already failed the test above; the empty output lets callers go
  // on comparing without dereferencing an error.
  return output ? *output : ProcessOutput{};
}

TEST(SecretStore, NoSessionBusIsAnUnreachableStoreAtOnce) {
  platform::test::TempDir folder;
  const auto address = "unix:path=" + (folder.path() / "no-bus").string();
  for (const std::string action : {"lookup", "store", "clear"}) {
    SCOPED_TRACE(action);
    const auto started = std::chrono::steady_clock::now();
    const auto output = run_probe(address, "10000", action);
    // The probe is given 10000 ms, so ending within 5 seconds shows that the refused connection
    // ended the call, not the time limit.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_TRUE(output.stdout_bytes.starts_with("error The secret store cannot be reached: "))
        << output.stdout_bytes << output.stderr_bytes;
    // The token handed to "store" must not turn up in the error text.
    EXPECT_EQ(output.stdout_bytes.find("probe-token"), std::string::npos);
  }
}

// A bus that takes the connection and never says a word, as a store waiting
// on an unlock prompt no one sees: the call gives up at its time limit.
TEST(SecretStore, AStoreThatNeverAnswersIsGivenUpAtTheTimeLimit) {
  platform::test::TempDir folder;
  const auto socket_path = folder.path() / "silent-bus";
  UniqueFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  ASSERT_TRUE(listener.valid());
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Copying at most size - 1 bytes into the zeroed struct leaves the last byte NUL, so the path
  // stays terminated.
  std::strncpy(address.sun_path, socket_path.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // Nothing ever calls accept: the kernel completes connections from the backlog, so the client
  // connects and then waits for a reply that never comes.
  ASSERT_EQ(::listen(listener.get(), 16), 0);

  const auto started = std::chrono::steady_clock::now();
  const auto output = run_probe("unix:path=" + socket_path.string(), "1500", "lookup");
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_FALSE(output.timed_out);
  // The 1500 ms limit shows up in the message as 2 whole seconds, while the wait itself is
  // measured against 1500 ms below.
  EXPECT_EQ(output.stdout_bytes,
            "error The secret store cannot be reached: no answer within 2 seconds\n")
      << output.stderr_bytes;
  EXPECT_GE(took, std::chrono::milliseconds(1500));
  EXPECT_LT(took, std::chrono::seconds(10));
}

}  // namespace
}  // namespace lumeno::platform
