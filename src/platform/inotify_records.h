#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace lumeno::platform {

// One event as the kernel queued it on an inotify descriptor.
struct InotifyRecord {
  int descriptor = -1;  // the watch it came from; -1 for a queue overflow
  std::uint32_t mask = 0;
  std::uint32_t cookie = 0;  // pairs the two halves of a rename
  std::string name;          // the entry inside the watched folder; empty for the folder itself
};

// Splits the bytes of one read() of an inotify descriptor into records. The
// kernel pads names with NULs; the padding is dropped. A record cut short at
// the end is dropped rather than read past the buffer.
std::vector<InotifyRecord> split_inotify_records(std::span<const char> bytes);

}  // namespace lumeno::platform
