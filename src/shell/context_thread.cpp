/*
 * Runs the context builder on a thread with a chosen stack size and turns its outcome into a value
 * or a failure. The job carries inputs in and the result out, and the join orders the two threads'
 * access to it.
 */
#include "shell/context_thread.h"

#include <pthread.h>

#include <cstring>
#include <optional>

#include "platform/os_error.h"

namespace lumeno::shell {
namespace {

struct Job {
  assets::AssetTable assets;
  context::ContextSettings settings;
  // Empty until the builder returns; then it holds either the context or the error text.
  std::optional<std::expected<context::AppContext, std::string>> result;
};

void* build(void* job_pointer) {
  auto& job = *static_cast<Job*>(job_pointer);
  pthread_setname_np(pthread_self(), "app-context");
  job.result = context::make_app_context(job.assets, std::move(job.settings));
  return nullptr;
}

}  // namespace

std::expected<context::AppContext, ContextFailure> build_context_on_own_thread(
    assets::AssetTable assets, context::ContextSettings settings) {
  Job job{assets, std::move(settings), std::nullopt};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  int error = pthread_attr_setstacksize(&attributes, kContextThreadStackBytes);
  pthread_t thread{};
  // pthread calls return their error number instead of setting errno.
  if (error == 0) error = pthread_create(&thread, &attributes, &build, &job);
  pthread_attr_destroy(&attributes);
  if (error != 0) {
    return std::unexpected(ContextFailure{
        true, "unable to create thread with 8MiB stack: " + platform::os_error_text(error)});
  }
  // The job lives on this stack frame, so the thread must end before this function returns.
  pthread_join(thread, nullptr);
  if (!job.result || !*job.result) {
    return std::unexpected(
        ContextFailure{false, job.result ? job.result->error() : "the builder did not finish"});
  }
  return std::move(**job.result);
}

}  // namespace lumeno::shell
