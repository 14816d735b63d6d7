#pragma once

#include <string>
#include <string_view>

namespace lumeno::files {

// What one folder's entries are sorted by: folders before everything else,
// then by the name lower-cased with full Unicode rules, compared byte by byte
// (so a name starting with "É" follows every ASCII name). Names equal under
// this key keep the order the system listed them in.
struct EntrySortKey {
  bool is_dir = false;
  std::string lowercase_name;
};

EntrySortKey sort_key_of(bool is_dir, std::string_view utf8_name);

// True when `a` sorts before `b`.
bool compare_entries(const EntrySortKey& a, const EntrySortKey& b);

}  // namespace lumeno::files
