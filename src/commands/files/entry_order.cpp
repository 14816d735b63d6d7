#include "commands/files/entry_order.h"

#include "platform/unicode_lowercase.h"

namespace lumeno::files {

EntrySortKey sort_key_of(bool is_dir, std::string_view utf8_name) {
  return EntrySortKey{is_dir, platform::lowercase_utf8(utf8_name)};
}

bool compare_entries(const EntrySortKey& a, const EntrySortKey& b) {
  if (a.is_dir != b.is_dir) return a.is_dir;
  // std::string compares its bytes as unsigned values, as the order requires.
  return a.lowercase_name < b.lowercase_name;
}

}  // namespace lumeno::files
