#pragma once

#include <memory>

#include "lib/call_request.h"
#include "shell/page_connection.h"
#include "shell/ui_queue.h"

typedef struct _WebKitScriptMessageReply WebKitScriptMessageReply;
typedef struct _JSCContext JSCContext;

namespace lumeno::shell {

// Answers one page call's promise. resolve/reject may come from any thread;
// the answer is handed to the GTK thread, where the reply is sent and the
// WebKit objects are released. Channel messages queued for the page before
// the answer reach it before the answer.
std::unique_ptr<CallResponder> make_page_responder(UiQueue& ui, PageConnection& page,
                                                   WebKitScriptMessageReply* reply,
                                                   JSCContext* context);

}  // namespace lumeno::shell
