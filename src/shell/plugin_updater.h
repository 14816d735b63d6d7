#pragma once

#include "lib/call_request.h"
#include "shell/plugin_host.h"

namespace lumeno::shell {

// "plugin:updater|check" {}: null, or the update found (see
// docs/platform.md, "Updater").
void updater_check(PluginHost& host, CallRequest request);
// "plugin:updater|download" {id, onEvent}: null once the package is here and
// its signature verified.
void updater_download(PluginHost& host, CallRequest request);
// "plugin:updater|install" {id}: null once the downloaded package is installed.
void updater_install(PluginHost& host, CallRequest request);
// "plugin:updater|download_and_install" {id, onEvent}: both.
void updater_download_and_install(PluginHost& host, CallRequest request);

}  // namespace lumeno::shell
