#pragma once

#include <chrono>
#include <expected>
#include <optional>
#include <string>

namespace lumeno::platform {

struct SecretStoreOptions {
  // A locked keyring can wait forever on an unlock prompt no one sees, and a
  // session bus may not answer at all: a store that has not answered by then
  // counts as unreachable.
  std::chrono::milliseconds time_limit{10'000};
};

// The application's one secret (the sign-in token) in the user's Secret
// Service on the session bus, through libsecret: one entry, found by a schema
// named for the application identifier. Blocking calls, each bounded by the time limit;
// safe to use from any number of threads at once. The secret never appears
// in an error text.
class SecretStore {
 public:
  explicit SecretStore(std::string application_id, SecretStoreOptions options = {});

  // The stored secret, or nothing when there is no entry. Fails when the
  // store cannot be reached.
  std::expected<std::optional<std::string>, std::string> lookup() const;
  // Puts the secret into the entry, replacing the one there.
  std::expected<void, std::string> store(const std::string& secret) const;
  // Removes the entry; no entry is no failure.
  std::expected<void, std::string> clear() const;

 private:
  std::string application_id_;
  SecretStoreOptions options_;
};

}  // namespace lumeno::platform
