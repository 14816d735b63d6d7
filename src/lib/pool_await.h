#pragma once

#include <exception>
#include <expected>
#include <future>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "lib/task_pool.h"

namespace lumeno {

// Runs the work as a task of the pool and gives a future of its result. A work
// that throws, or a task the pool drops, leaves the future with a failure.
template <typename Work>
std::future<std::invoke_result_t<Work&>> spawn_with_future(TaskPool& tasks, Work work) {
  using Result = std::invoke_result_t<Work&>;
  auto promise = std::make_shared<std::promise<Result>>();
  auto future = promise->get_future();
  tasks.spawn([promise, work = std::move(work)]() mutable {
    try {
      if constexpr (std::is_void_v<Result>) {
        work();
        promise->set_value();
      } else {
        promise->set_value(work());
      }
    } catch (...) {
      promise->set_exception(std::current_exception());
    }
  });
  return future;
}

// Runs the work as a task of the pool and waits for it. A task that does not
// complete gives the text of its failure.
template <typename Work>
std::expected<std::invoke_result_t<Work&>, std::string> run_and_wait(TaskPool& tasks, Work work) {
  auto future = spawn_with_future(tasks, std::move(work));
  try {
    return future.get();
  } catch (const std::exception& failure) {
    return std::unexpected(std::string(failure.what()));
  } catch (...) {
    return std::unexpected(std::string("unknown failure"));
  }
}

}  // namespace lumeno
