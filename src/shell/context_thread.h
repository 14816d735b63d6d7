#pragma once

#include <expected>
#include <string>

#include "assets/asset_table.h"
#include "context/app_context.h"

namespace lumeno::shell {

// The context builder's stack, as the builder was sized for.
inline constexpr std::size_t kContextThreadStackBytes = 8 * 1024 * 1024;

// Builds the application context on a thread of its own with an 8 MiB stack
// and waits for it. The error says which of the two fatal cases happened:
// "unable to create thread with 8MiB stack: {error}", or the builder's own
// failure.
struct ContextFailure {
  bool thread_not_started;
  std::string message;
};
std::expected<context::AppContext, ContextFailure> build_context_on_own_thread(
    assets::AssetTable assets, context::ContextSettings settings);

}  // namespace lumeno::shell
