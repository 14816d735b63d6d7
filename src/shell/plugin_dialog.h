#pragma once

#include "lib/call_request.h"
#include "shell/plugin_host.h"

namespace lumeno::shell {

// plugin:dialog|open {options: {directory, multiple, title, defaultPath}}: the
// system's file or folder picker, modal to the main window. Answers the chosen
// path (a list of paths with `multiple`), or null when cancelled.
void dialog_open(PluginHost& host, CallRequest request);

}  // namespace lumeno::shell
