#include "shell/startup_trace.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace lumeno::shell {
namespace {

// Field 22 of /proc/self/stat, the start time in clock ticks since boot. The
// name in field 2 may hold spaces and parentheses, so counting starts after
// its last ')'.
std::optional<unsigned long long> process_start_ticks() {
  std::FILE* file = std::fopen("/proc/self/stat", "re");
  if (file == nullptr) return std::nullopt;
  char line[1024];
  const bool read = std::fgets(line, sizeof line, file) != nullptr;
  std::fclose(file);
  if (!read) return std::nullopt;
  const char* field = std::strrchr(line, ')');
  if (field == nullptr) return std::nullopt;
  for (int number = 2; number < 22; ++number) {  // now at the end of field `number`
    field = std::strchr(field + 1, ' ');
    if (field == nullptr) return std::nullopt;
  }
  char* end = nullptr;
  const unsigned long long ticks = std::strtoull(field + 1, &end, 10);
  if (end == field + 1) return std::nullopt;
  return ticks;
}

// The kernel counts the start time against CLOCK_BOOTTIME (suspend included).
std::optional<double> milliseconds_since_process_start() {
  const auto ticks = process_start_ticks();
  const long ticks_per_second = ::sysconf(_SC_CLK_TCK);
  timespec now{};
  if (!ticks || ticks_per_second <= 0 || ::clock_gettime(CLOCK_BOOTTIME, &now) != 0) {
    return std::nullopt;
  }
  const double now_ms = static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
  return now_ms - static_cast<double>(*ticks) * 1e3 / static_cast<double>(ticks_per_second);
}

}  // namespace

bool startup_trace_enabled() {
  static const bool enabled = [] {
    const char* value = std::getenv("LUMENO_STARTUP_TRACE");
    return value != nullptr && std::strcmp(value, "1") == 0;
  }();
  return enabled;
}

void trace_startup_step(const char* what) {
  if (!startup_trace_enabled()) return;
  if (const auto elapsed = milliseconds_since_process_start()) {
    std::fprintf(stderr, "[startup] %s after %.0f ms\n", what, *elapsed);
  } else {
    std::fprintf(stderr, "[startup] %s after ? ms (no process start time)\n", what);
  }
  std::fflush(stderr);
}

}  // namespace lumeno::shell
