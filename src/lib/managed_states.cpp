/*
 * Ends the program when a lookup finds nothing, so get() never dereferences a null pointer.
 */
#include "lib/managed_states.h"

#include <cstdio>
#include <cstdlib>

namespace lumeno {

void* ManagedStates::find_registered(StateKey key) {
  void* state = find(key);
  if (state != nullptr) return state;
  std::fprintf(stderr, "A command asked for a state the program does not manage\n");
  std::abort();
}

}  // namespace lumeno
