/*
 * Both operations walk the members through for_each_state, so a state left out there is neither
 * stopped nor found.
 */
#include "app/app_states.h"

namespace lumeno {

void AppStates::stop_running_work(TaskPool& tasks) {
  for_each_state([&tasks](auto& state) {
    // Types without stop_for_exit compile to nothing here.
    if constexpr (requires { state.stop_for_exit(tasks); }) state.stop_for_exit(tasks);
  });
}

void* AppStates::find(StateKey key) {
  void* found = nullptr;
  for_each_state([&](auto& state) {
    if (key == state_key<std::remove_reference_t<decltype(state)>>()) found = &state;
  });
  return found;
}

}  // namespace lumeno
