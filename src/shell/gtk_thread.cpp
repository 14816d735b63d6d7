/*
 * Compares the calling thread with the main context's owner; with NDEBUG defined the body is
 * empty.
 */
#include "shell/gtk_thread.h"

#include <glib.h>

#include <cstdio>
#include <cstdlib>

namespace lumeno::shell {

void expect_gtk_thread([[maybe_unused]] const char* where) {
#ifndef NDEBUG
  if (g_main_context_is_owner(g_main_context_default())) return;
  std::fprintf(stderr, "%s ran off the GTK thread\n", where);
  std::abort();
#endif
}

}  // namespace lumeno::shell
