#pragma once

#include <cstddef>

namespace lumeno::updater {

// Bounds on what the update endpoint and the package may make us read and
// write; tests lower them.
struct UpdateLimits {
  std::size_t release_document_bytes = 1 << 20;
  std::size_t package_bytes = std::size_t{256} << 20;
  // What the package may unpack to, all entries together, and how many
  // entries it may have.
  std::size_t unpacked_bytes = std::size_t{1} << 30;
  std::size_t entries = 10'000;
};

}  // namespace lumeno::updater
