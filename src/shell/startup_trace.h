#pragma once

namespace lumeno::shell {

// Start-up trace for measuring, off unless LUMENO_STARTUP_TRACE is "1" (read
// once). When on, each step writes "[startup] <what> after <ms> ms" to
// standard error, counted from the moment the kernel created the process, so
// dynamic loading and everything before main is included. bench/ reads these
// lines; nothing else depends on them.
bool startup_trace_enabled();
void trace_startup_step(const char* what);

}  // namespace lumeno::shell
