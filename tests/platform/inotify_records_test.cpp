// What one read of an inotify descriptor hands over, split into records.

#include "platform/inotify_records.h"

#include <sys/inotify.h>

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace lumeno::platform {
namespace {

// Appends one record the way the kernel lays it out, name padded with NULs.
void append_record(std::vector<char>& bytes, int descriptor, std::uint32_t mask,
                   std::uint32_t cookie, std::string_view name, std::uint32_t padded_length) {
  inotify_event header{};
  header.wd = descriptor;
  header.mask = mask;
  header.cookie = cookie;
  header.len = padded_length;
  const auto* raw = reinterpret_cast<const char*>(&header);
  bytes.insert(bytes.end(), raw, raw + sizeof header);
  std::vector<char> name_bytes(padded_length, '\0');
  std::copy(name.begin(), name.end(), name_bytes.begin());
  bytes.insert(bytes.end(), name_bytes.begin(), name_bytes.end());
}

TEST(InotifyRecords, RecordsAreSplitAndCutRecordsDropped) {
  std::vector<char> bytes;
  append_record(bytes, 1, IN_CREATE, 0, "main.tex", 16);
  append_record(bytes, 2, IN_DELETE_SELF, 0, "", 0);
  append_record(bytes, 1, IN_MOVED_FROM | IN_ISDIR, 7, "fig", 16);
  const auto whole = split_inotify_records(bytes);
  ASSERT_EQ(whole.size(), 3u);
  EXPECT_EQ(whole[0].name, "main.tex");
  EXPECT_EQ(whole[0].descriptor, 1);
  EXPECT_EQ(whole[1].name, "");
  EXPECT_EQ(whole[1].mask, IN_DELETE_SELF);
  EXPECT_EQ(whole[2].cookie, 7u);
  EXPECT_EQ(whole[2].name, "fig");

  // A record whose stated name length runs past the end is not read.
  std::vector<char> cut;
  append_record(cut, 1, IN_CREATE, 0, "a", 16);
  append_record(cut, 1, IN_CREATE, 0, "b", 16);
  cut.resize(cut.size() - 1);
  const auto partial = split_inotify_records(cut);
  ASSERT_EQ(partial.size(), 1u);
  EXPECT_EQ(partial[0].name, "a");
  EXPECT_TRUE(split_inotify_records(std::span<const char>(cut.data(), 5)).empty());
}

}  // namespace
}  // namespace lumeno::platform
