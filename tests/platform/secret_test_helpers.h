#pragma once

// Secret-store entries of the tests' own: a name no other test (or run) uses,
// and a lookup that fails the test instead of passing its error on.

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/secret_store.h"

namespace lumeno::testing {

inline std::string unique_secret_id() {
  static std::atomic<unsigned> counter{0};
  return "app.lumeno.desktop.test-" + std::to_string(::getpid()) + "-" +
         std::to_string(counter++) + "-" +
         std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
}

// The secret the store holds; a failed lookup fails the test.
inline std::optional<std::string> stored_secret(const platform::SecretStore& store) {
  auto found = store.lookup();
  if (!found) {
    ADD_FAILURE() << found.error();
    return std::nullopt;
  }
  return *found;
}

}  // namespace lumeno::testing
