#pragma once

namespace lumeno {

class TaskPool;

// A state type's identity: the address of a variable of its own, the same in
// every translation unit.
using StateKey = const void*;

template <typename State>
inline constexpr char kStateKeyTag = 0;

template <typename State>
constexpr StateKey state_key() {
  return &kStateKeyTag<State>;
}

// The program's managed states as the core sees them: one value of each type
// for the whole run, found by type. The values are owned by whoever puts the
// program together, so the core knows none of the areas' states.
class ManagedStates {
 public:
  // The state of type State. A type nobody registered is a broken invariant:
  // the program stops.
  template <typename State>
  State& get() {
    return *static_cast<State*>(find_registered(state_key<State>()));
  }

  // When the program ends: each state stops the work it runs (kills its
  // processes, stops its server). A stop that waits runs as a task of
  // `tasks`, so it counts against the time the pool is given to end.
  virtual void stop_running_work(TaskPool& tasks) = 0;

 protected:
  ManagedStates() = default;
  ManagedStates(const ManagedStates&) = delete;
  ManagedStates& operator=(const ManagedStates&) = delete;
  ~ManagedStates() = default;

  // Null when no state of that type is held.
  virtual void* find(StateKey key) = 0;

 private:
  void* find_registered(StateKey key);
};

}  // namespace lumeno
