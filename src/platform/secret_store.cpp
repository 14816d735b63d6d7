#include "platform/secret_store.h"

#include <libsecret/secret.h>

#include <functional>
#include <memory>
#include <utility>

namespace lumeno::platform {
namespace {

constexpr const char* kPurposeAttribute = "purpose";
constexpr const char* kPurpose = "sign-in-token";
// How long a step that was cancelled at the time limit may take to come back.
constexpr std::chrono::milliseconds kCancelGrace{500};

struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using Object = std::unique_ptr<T, ObjectUnref>;

struct HashTableUnref {
  void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
using Attributes = std::unique_ptr<GHashTable, HashTableUnref>;

struct SecretValueUnref {
  void operator()(SecretValue* value) const { secret_value_unref(value); }
};
using Value = std::unique_ptr<SecretValue, SecretValueUnref>;

struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using Error = std::unique_ptr<GError, ErrorFree>;

std::string unreachable(std::string_view why) {
  return "The secret store cannot be reached: " + std::string(why);
}

std::string error_text(const Error& error) {
  return error ? std::string(error->message) : std::string("unknown error");
}

// Where a step's result lands. Shared with the callback, which may come after
// the step was given up (or never): the callback's share is freed by the
// callback itself.
struct StepSlot {
  GAsyncResult* result = nullptr;
  ~StepSlot() {
    if (result != nullptr) g_object_unref(result);
  }
};

void on_step_ready(GObject*, GAsyncResult* result, gpointer data) {
  auto* share = static_cast<std::shared_ptr<StepSlot>*>(data);
  (*share)->result = G_ASYNC_RESULT(g_object_ref(result));
  delete share;
}

// Runs libsecret's asynchronous calls one after another on a main context of
// this thread's own, each within what is left of one time limit. Callbacks
// are only ever dispatched while this object iterates its context, so nothing
// runs on another thread's loop and nothing outlives the call unattended.
class BoundedCalls {
 public:
  explicit BoundedCalls(std::chrono::milliseconds limit)
      : context_(g_main_context_new()),
        cancellable_(g_cancellable_new()),
        deadline_(std::chrono::steady_clock::now() + limit),
        limit_(limit) {
    g_main_context_push_thread_default(context_);
  }
  BoundedCalls(const BoundedCalls&) = delete;
  BoundedCalls& operator=(const BoundedCalls&) = delete;
  ~BoundedCalls() {
    g_main_context_pop_thread_default(context_);
    g_object_unref(cancellable_);
    g_main_context_unref(context_);
  }

  GCancellable* cancellable() const { return cancellable_; }

  // Starts one step (`start` gets the callback and its data) and waits for its
  // result; nothing when the time limit passed first.
  std::shared_ptr<StepSlot> await(
      const std::function<void(GAsyncReadyCallback, gpointer)>& start) {
    auto slot = std::make_shared<StepSlot>();
    start(&on_step_ready, new std::shared_ptr<StepSlot>(slot));
    iterate_until(*slot, deadline_);
    if (slot->result != nullptr) return slot;
    g_cancellable_cancel(cancellable_);
    iterate_until(*slot, std::chrono::steady_clock::now() + kCancelGrace);
    return nullptr;
  }

  std::string timed_out_text() const {
    return unreachable("no answer within " +
                       std::to_string((limit_.count() + 999) / 1000) + " seconds");
  }

 private:
  void iterate_until(const StepSlot& slot, std::chrono::steady_clock::time_point until) {
    while (slot.result == nullptr) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          until - std::chrono::steady_clock::now());
      if (left.count() <= 0) return;
      // Wakes the blocking iteration at the limit.
      GSource* timer = g_timeout_source_new(static_cast<guint>(left.count()));
      g_source_set_callback(
          timer, [](gpointer) -> gboolean { return G_SOURCE_REMOVE; }, nullptr, nullptr);
      g_source_attach(timer, context_);
      g_main_context_iteration(context_, TRUE);
      g_source_destroy(timer);
      g_source_unref(timer);
    }
  }

  GMainContext* context_;
  GCancellable* cancellable_;
  std::chrono::steady_clock::time_point deadline_;
  std::chrono::milliseconds limit_;
};

// The entry's attributes. The schema name is set as libsecret itself would
// set it, so no schema object has to outlive a call that was given up.
Attributes entry_attributes(const std::string& application_id) {
  Attributes attributes(g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free));
  g_hash_table_insert(attributes.get(), g_strdup("xdg:schema"), g_strdup(application_id.c_str()));
  g_hash_table_insert(attributes.get(), g_strdup(kPurposeAttribute), g_strdup(kPurpose));
  return attributes;
}

// A proxy of our own rather than libsecret's shared one, which would bind its
// signals to the main context of whichever thread asked first.
std::expected<Object<SecretService>, std::string> open_service(BoundedCalls& calls) {
  auto opened = calls.await([&](GAsyncReadyCallback done, gpointer data) {
    secret_service_open(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_NONE, calls.cancellable(),
                        done, data);
  });
  if (!opened) return std::unexpected(calls.timed_out_text());
  GError* raw_error = nullptr;
  Object<SecretService> service(secret_service_open_finish(opened->result, &raw_error));
  Error error(raw_error);
  if (!service) return std::unexpected(unreachable(error_text(error)));
  return service;
}

}  // namespace

SecretStore::SecretStore(std::string application_id, SecretStoreOptions options)
    : application_id_(std::move(application_id)), options_(std::move(options)) {}

std::expected<std::optional<std::string>, std::string> SecretStore::lookup() const {
  BoundedCalls calls(options_.time_limit);
  auto service = open_service(calls);
  if (!service) return std::unexpected(std::move(service.error()));
  const auto attributes = entry_attributes(application_id_);
  auto looked_up = calls.await([&](GAsyncReadyCallback done, gpointer data) {
    secret_service_lookup(service->get(), nullptr, attributes.get(), calls.cancellable(), done,
                          data);
  });
  if (!looked_up) return std::unexpected(calls.timed_out_text());
  GError* raw_error = nullptr;
  Value value(secret_service_lookup_finish(service->get(), looked_up->result, &raw_error));
  Error error(raw_error);
  if (error) return std::unexpected(unreachable(error_text(error)));
  if (!value) return std::optional<std::string>();
  gsize length = 0;
  const gchar* bytes = secret_value_get(value.get(), &length);
  return std::optional<std::string>(std::string(bytes, length));
}

std::expected<void, std::string> SecretStore::store(const std::string& secret) const {
  BoundedCalls calls(options_.time_limit);
  auto service = open_service(calls);
  if (!service) return std::unexpected(std::move(service.error()));
  const auto attributes = entry_attributes(application_id_);
  const Value value(secret_value_new(secret.data(), static_cast<gssize>(secret.size()),
                                     "text/plain"));
  const std::string label = application_id_ + " sign-in token";
  auto stored = calls.await([&](GAsyncReadyCallback done, gpointer data) {
    secret_service_store(service->get(), nullptr, attributes.get(), SECRET_COLLECTION_DEFAULT,
                         label.c_str(), value.get(), calls.cancellable(), done, data);
  });
  if (!stored) return std::unexpected(calls.timed_out_text());
  GError* raw_error = nullptr;
  const gboolean ok = secret_service_store_finish(service->get(), stored->result, &raw_error);
  Error error(raw_error);
  if (!ok) return std::unexpected(unreachable(error_text(error)));
  return {};
}

std::expected<void, std::string> SecretStore::clear() const {
  BoundedCalls calls(options_.time_limit);
  auto service = open_service(calls);
  if (!service) return std::unexpected(std::move(service.error()));
  const auto attributes = entry_attributes(application_id_);
  auto cleared = calls.await([&](GAsyncReadyCallback done, gpointer data) {
    secret_service_clear(service->get(), nullptr, attributes.get(), calls.cancellable(), done,
                         data);
  });
  if (!cleared) return std::unexpected(calls.timed_out_text());
  GError* raw_error = nullptr;
  // False without an error: there was no entry to remove.
  secret_service_clear_finish(service->get(), cleared->result, &raw_error);
  Error error(raw_error);
  if (error) return std::unexpected(unreachable(error_text(error)));
  return {};
}

}  // namespace lumeno::platform
