#include "platform/inotify_records.h"

#include <sys/inotify.h>

#include <cstring>

namespace lumeno::platform {

std::vector<InotifyRecord> split_inotify_records(std::span<const char> bytes) {
  std::vector<InotifyRecord> records;
  std::size_t offset = 0;
  while (bytes.size() - offset >= sizeof(inotify_event)) {
    inotify_event header{};
    // The buffer holds packed records; copying the header avoids reading it
    // through a misaligned pointer.
    std::memcpy(&header, bytes.data() + offset, sizeof header);
    const std::size_t name_start = offset + sizeof header;
    if (header.len > bytes.size() - name_start) break;
    const char* name = bytes.data() + name_start;
    records.push_back(InotifyRecord{header.wd, header.mask, header.cookie,
                                    std::string(name, ::strnlen(name, header.len))});
    offset = name_start + header.len;
  }
  return records;
}

}  // namespace lumeno::platform
