#pragma once

#include <string>

typedef struct _WebKitURISchemeRequest WebKitURISchemeRequest;

namespace lumeno::shell {

// Serves a request of the scheme's PDF route (kPdfRoutePath). Only a view that
// shows our own page may ask. The file is read on a worker thread and the
// request finished back on the window's thread, so a long document does not
// hold the window still while it is read.
void serve_pdf_request(WebKitURISchemeRequest* request, std::string content_security_policy);

}  // namespace lumeno::shell
