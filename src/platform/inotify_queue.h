#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "platform/inotify_records.h"
#include "platform/unique_fd.h"

namespace lumeno::platform {

// The inotify bits a watch asks for and a record carries; the values are the
// kernel's (checked against its header where the queue is made).
namespace inotify_bits {
inline constexpr std::uint32_t kModify = 0x00000002;
inline constexpr std::uint32_t kAttrib = 0x00000004;
inline constexpr std::uint32_t kMovedFrom = 0x00000040;
inline constexpr std::uint32_t kMovedTo = 0x00000080;
inline constexpr std::uint32_t kCreate = 0x00000100;
inline constexpr std::uint32_t kDelete = 0x00000200;
inline constexpr std::uint32_t kDeleteSelf = 0x00000400;
inline constexpr std::uint32_t kMoveSelf = 0x00000800;
inline constexpr std::uint32_t kQueueOverflow = 0x00004000;
inline constexpr std::uint32_t kIgnored = 0x00008000;
inline constexpr std::uint32_t kOnlyFolder = 0x01000000;
inline constexpr std::uint32_t kDontFollow = 0x02000000;
inline constexpr std::uint32_t kExcludeUnlinked = 0x04000000;
inline constexpr std::uint32_t kIsFolder = 0x40000000;
}  // namespace inotify_bits

// One inotify instance: its watches and the records they queue.
class InotifyQueue {
 public:
  // A queue that never blocks a read and is closed on exec. The error is an
  // errno value.
  static std::expected<InotifyQueue, int> open();

  // Watches `path` for the events of `mask`. Answers the watch's descriptor;
  // the error is an errno value.
  std::expected<int, int> add_watch(const std::string& path, std::uint32_t mask);

  // Ends a watch; one the kernel has ended already is no error worth telling.
  void remove_watch(int watch);

  // Readable when records are queued.
  int descriptor() const { return fd_.get(); }

  // Reads what is queued now, without waiting: nothing when nothing is. The
  // error is an errno value.
  std::expected<std::vector<InotifyRecord>, int> read_records();

 private:
  explicit InotifyQueue(UniqueFd fd) : fd_(std::move(fd)) {}

  UniqueFd fd_;
};

}  // namespace lumeno::platform
