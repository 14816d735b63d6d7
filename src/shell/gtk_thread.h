#pragma once

namespace lumeno::shell {

// For code that may run on the GTK thread only (the thread that owns GLib's
// default main context while the application runs): in a debug build, a call
// from anywhere else stops the program, naming `where`. Free in a release
// build.
void expect_gtk_thread(const char* where);

}  // namespace lumeno::shell
