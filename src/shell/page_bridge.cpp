#include "shell/page_bridge.h"

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "lib/posted_call.h"
#include "shell/app_origin.h"
#include "shell/page_responder.h"

namespace lumeno::shell {
namespace {

struct GFreeDeleter {
  void operator()(char* text) const { g_free(text); }
};

// {cmd, args} out of the posted value; args defaults to an empty object. The
// page posts the call's JSON text: taking a string out is one copy, where
// writing a posted object out as JSON walks every value of it (a document's
// whole text on every key). A posted object is read too.
std::expected<PostedCall, std::string> read_call(JSCValue* value) {
  std::unique_ptr<char, GFreeDeleter> text(jsc_value_is_string(value) ? jsc_value_to_string(value)
                                                                      : jsc_value_to_json(value, 0));
  if (!text) return read_posted_call("");
  return read_posted_call(text.get());
}

}  // namespace

void PageBridge::connect(WebKitUserContentManager* manager, WebKitWebView* view) {
  view_ = view;
  webkit_user_content_manager_register_script_message_handler_with_reply(
      manager, kBridgeHandlerName, nullptr);
  const std::string signal =
      std::string("script-message-with-reply-received::") + kBridgeHandlerName;
  g_signal_connect(manager, signal.c_str(), G_CALLBACK(&PageBridge::on_message), this);
}

int PageBridge::on_message(WebKitUserContentManager*, void* value_pointer, void* reply_pointer,
                           void* self_pointer) {
  auto& self = *static_cast<PageBridge*>(self_pointer);
  auto* value = static_cast<JSCValue*>(value_pointer);
  auto* reply = static_cast<WebKitScriptMessageReply*>(reply_pointer);

  // Navigation never leaves our origin, but a call is still checked against
  // the page that is showing: the bridge can write and delete any file.
  const char* uri = self.view_ != nullptr ? webkit_web_view_get_uri(self.view_) : nullptr;
  if (uri == nullptr || !is_app_origin_uri(uri)) {
    webkit_script_message_reply_return_error_message(
        reply, "Calls are accepted only from the application's own pages");
    return TRUE;
  }
  auto call = read_call(value);
  if (!call) {
    webkit_script_message_reply_return_error_message(reply, call.error().c_str());
    return TRUE;
  }
  auto responder = make_page_responder(self.ui_, self.page_, reply, jsc_value_get_context(value));
  self.route_(CallRequest(std::move(call->command), std::move(call->arguments), std::move(responder)));
  return TRUE;
}

}  // namespace lumeno::shell
