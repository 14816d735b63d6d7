#pragma once

#include <exception>
#include <expected>
#include <mutex>
#include <string>

namespace lumeno {

// A plain mutex around a value that is marked poisoned when a holder leaves by
// an exception: the value may be half changed, so later lockers are told
// instead of given it.
template <typename T>
class PoisoningMutex {
 public:
  class Guard {
   public:
    explicit Guard(PoisoningMutex& owner)
        : owner_(owner), lock_(owner.mutex_), exceptions_(std::uncaught_exceptions()) {}
    Guard(Guard&&) = delete;
    ~Guard() {
      if (std::uncaught_exceptions() > exceptions_) owner_.poisoned_ = true;
    }
    T& operator*() { return owner_.value_; }
    T* operator->() { return &owner_.value_; }

   private:
    PoisoningMutex& owner_;
    std::unique_lock<std::mutex> lock_;
    int exceptions_;
  };

  // Runs `use` with the value under the lock; fails when an earlier holder
  // poisoned it.
  template <typename Use>
  auto with_lock(Use&& use) -> std::expected<decltype(use(std::declval<T&>())), std::string> {
    Guard guard(*this);
    if (poisoned_) return std::unexpected(std::string("the lock is poisoned"));
    if constexpr (std::is_void_v<decltype(use(std::declval<T&>()))>) {
      use(*guard);
      return {};
    } else {
      return use(*guard);
    }
  }

  bool poisoned() {
    std::lock_guard lock(mutex_);
    return poisoned_;
  }

 private:
  std::mutex mutex_;
  T value_{};
  bool poisoned_ = false;
};

}  // namespace lumeno
