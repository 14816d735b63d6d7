#include "shell/page_connection.h"

#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <utility>

#include "lib/json_text.h"
#include "shell/gtk_thread.h"

namespace lumeno::shell {
namespace {

// `batch` is a JSON array of [channel id, message text] pairs. Each message is
// delivered on its own, as if it came in a script of its own: a delivery that
// throws (the page's registry never does, a stand-in may) does not hold back
// the messages behind it, and the registry is looked up afresh for each, as
// the page may replace it in between.
constexpr const char* kDeliverEach =
    "for (const [id, message] of JSON.parse(batch)) {"
    "  try { window.__LUMENO_IPC__?.deliver(id, message); } catch {}"
    "}";

// What the completion of one evaluation needs to find its tickets.
struct Evaluation {
  PageConnection* connection;
  std::uint64_t number;
};

}  // namespace

// Messages dropped unrun no longer count as in transit; an evaluation already
// made is still run by the page and releases its own tickets.
void PageConnection::drop_queued() {
  batch_.clear();
  batch_tickets_.clear();
}

void PageConnection::detach() {
  view_ = nullptr;
  drop_queued();
  // No completion comes for a view that is gone.
  running_.clear();
}

void PageConnection::start_new_page() {
  expect_gtk_thread("PageConnection::start_new_page");
  page_.fetch_add(1);
  drop_queued();
}

bool PageConnection::deliver(std::uint32_t channel_id, const std::string& message_json,
                             TransitTicket ticket) {
  expect_gtk_thread("PageConnection::deliver");
  if (view_ == nullptr) return false;
  // Also refuses a NUL byte, which the batch's C string could not carry.
  if (!g_utf8_validate(message_json.data(), static_cast<gssize>(message_json.size()), nullptr)) {
    return false;
  }
  batch_ += batch_.empty() ? "[[" : ",[";
  batch_ += std::to_string(channel_id);
  batch_ += ',';
  append_json_string(batch_, message_json);
  batch_ += ']';
  batch_tickets_.push_back(std::move(ticket));
  return true;
}

void PageConnection::flush() {
  expect_gtk_thread("PageConnection::flush");
  if (batch_.empty() || view_ == nullptr) {
    drop_queued();
    return;
  }
  batch_ += ']';
  GVariantDict arguments;
  g_variant_dict_init(&arguments, nullptr);
  g_variant_dict_insert_value(&arguments, "batch", g_variant_new_string(batch_.c_str()));
  batch_.clear();
  const auto number = next_evaluation_++;
  running_.emplace(number, std::move(batch_tickets_));
  batch_tickets_.clear();
  // The page may not have installed its registry yet (or navigated away): the
  // optional chaining makes that a silent drop rather than a script error.
  webkit_web_view_call_async_javascript_function(view_, kDeliverEach, -1,
                                                 g_variant_dict_end(&arguments), nullptr, nullptr,
                                                 nullptr, &PageConnection::on_evaluated,
                                                 new Evaluation{this, number});
}

void PageConnection::on_evaluated(GObject* view, GAsyncResult* result, gpointer evaluation) {
  std::unique_ptr<Evaluation> finished(static_cast<Evaluation*>(evaluation));
  // The value (undefined) and a failure (the page went away) are both of no use here.
  if (JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
          WEBKIT_WEB_VIEW(view), result, nullptr)) {
    g_object_unref(value);
  }
  finished->connection->evaluated(finished->number);
}

void PageConnection::evaluated(std::uint64_t evaluation) {
  expect_gtk_thread("PageConnection::evaluated");
  running_.erase(evaluation);
}

}  // namespace lumeno::shell
