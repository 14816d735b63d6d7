#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <utility>

namespace lumeno {

// A lock that may be held across long waits (a process's end, a pipe write) and
// that admits waiters strictly in the order they asked for it. Command tasks
// each have a thread of their own, so a task waiting here blocks only itself.
class FairMutex {
 public:
  void lock() {
    std::unique_lock guard(mutex_);
    const std::uint64_t ticket = next_ticket_++;
    turn_.wait(guard, [&] { return now_serving_ == ticket; });
  }

  // Holders and waiters right now; for diagnostics and tests.
  std::uint64_t queued() {
    std::lock_guard guard(mutex_);
    return next_ticket_ - now_serving_;
  }

  void unlock() {
    {
      std::lock_guard guard(mutex_);
      ++now_serving_;
    }
    turn_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable turn_;
  std::uint64_t next_ticket_ = 0;
  std::uint64_t now_serving_ = 0;
};

// A value that is only reached through a FairMutex.
template <typename T>
class FairLocked {
 public:
  class Guard {
   public:
    explicit Guard(FairLocked& owner) : lock_(owner.mutex_), value_(owner.value_) {}
    T& operator*() { return value_; }
    T* operator->() { return &value_; }

   private:
    std::unique_lock<FairMutex> lock_;
    T& value_;
  };

  FairLocked() = default;
  explicit FairLocked(T value) : value_(std::move(value)) {}

  Guard lock() { return Guard(*this); }
  std::uint64_t queued() { return mutex_.queued(); }

 private:
  FairMutex mutex_;
  T value_{};
};

}  // namespace lumeno
