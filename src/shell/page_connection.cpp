#include "shell/page_connection.h"

#include <webkit2/webkit2.h>

#include "shell/gtk_thread.h"

namespace lumeno::shell {

void PageConnection::start_new_page() {
  expect_gtk_thread("PageConnection::start_new_page");
  page_.fetch_add(1);
}

bool PageConnection::deliver(std::uint32_t channel_id, const std::string& message_json) {
  expect_gtk_thread("PageConnection::deliver");
  if (view_ == nullptr) return false;
  if (!g_utf8_validate(message_json.data(), static_cast<gssize>(message_json.size()), nullptr)) {
    return false;
  }
  GVariantDict arguments;
  g_variant_dict_init(&arguments, nullptr);
  g_variant_dict_insert_value(&arguments, "id", g_variant_new_uint32(channel_id));
  g_variant_dict_insert_value(&arguments, "message", g_variant_new_string(message_json.c_str()));
  // The page may not have installed its registry yet (or navigated away): the
  // optional chaining makes that a silent drop rather than a script error.
  webkit_web_view_call_async_javascript_function(
      view_, "window.__LUMENO_IPC__?.deliver(id, message);", -1, g_variant_dict_end(&arguments),
      nullptr, nullptr, nullptr, nullptr, nullptr);
  return true;
}

}  // namespace lumeno::shell
