// libFuzzer target for what the folder watcher does with what the kernel hands
// it: splitting the raw bytes of an inotify read into records, and keeping the
// table of watched folders right through the renames and removals those
// records describe. Built and run by scripts/fuzz-watcher.sh, not by the
// default build.

#include <sys/inotify.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/path_join.h"
#include "platform/inotify_records.h"
#include "watcher/watch_paths.h"
#include "watcher/watch_table.h"

namespace {

using lumeno::platform::path_in_folder;
using lumeno::watcher::is_same_or_below;
using lumeno::watcher::rebase_path;

void require(bool holds) {
  if (!holds) __builtin_trap();
}

// Containment decided component by component, independently of the code
// under test: the folder's components are the first ones of the path's.
std::vector<std::string_view> components(std::string_view path) {
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    const auto slash = path.find('/');
    const auto part = path.substr(0, slash);
    if (!part.empty()) parts.push_back(part);
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return parts;
}

bool below(std::string_view path, std::string_view folder) {
  const auto path_parts = components(path);
  const auto folder_parts = components(folder);
  return folder_parts.size() <= path_parts.size() &&
         std::equal(folder_parts.begin(), folder_parts.end(), path_parts.begin());
}

// A name as a folder entry can have one: not empty, no "/" and no NUL.
std::string entry_name(std::string_view raw, std::string_view suffix) {
  std::string name;
  for (const char c : raw.substr(0, 6)) {
    if (c != '/' && c != '\0') name.push_back(c);
  }
  if (name.empty() || name == "." || name == "..") name = "n";
  return name + std::string(suffix);
}

// Every folder the table holds, by descriptor.
std::map<int, std::string> snapshot(const lumeno::watcher::WatchTable& table, int next_descriptor) {
  std::map<int, std::string> folders;
  for (int descriptor = 0; descriptor < next_descriptor; ++descriptor) {
    if (const auto* folder = table.folder_of(descriptor)) folders.emplace(descriptor, *folder);
  }
  return folders;
}

const std::string* pick(const std::map<int, std::string>& folders, std::uint32_t choice) {
  if (folders.empty()) return nullptr;
  auto entry = folders.begin();
  std::advance(entry, static_cast<long>(choice % folders.size()));
  return &entry->second;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto records = lumeno::platform::split_inotify_records({reinterpret_cast<const char*>(data), size});
  require(records.size() * sizeof(inotify_event) <= size);
  for (const auto& record : records) {
    require(record.name.find('\0') == std::string::npos);
  }

  // Enough operations to build and reshape a small tree; more only slow the
  // run down, since every step is checked against the whole table.
  constexpr std::size_t kMostOperations = 48;
  lumeno::watcher::WatchTable table;
  int next_descriptor = 0;
  table.set(next_descriptor++, "/r");
  for (const auto& record : std::span(records).first(std::min(records.size(), kMostOperations))) {
    const auto before = snapshot(table, next_descriptor);
    require(before.size() == table.size());
    if (const std::string* chosen = pick(before, record.cookie)) {
      for (const auto& [descriptor, folder] : before) {
        require(is_same_or_below(folder, *chosen) == below(folder, *chosen));
        require(is_same_or_below(*chosen, folder) == below(*chosen, folder));
      }
    }
    switch (record.mask % 3) {
      case 0: {  // a folder made below a watched one
        const std::string* parent = pick(before, record.cookie);
        const std::string folder =
            path_in_folder(parent ? *parent : "/r", entry_name(record.name, ""));
        require(below(folder, parent ? *parent : "/r"));
        table.set(next_descriptor++, folder);
        break;
      }
      case 1: {  // a folder renamed and renamed back
        const std::string* from = pick(before, record.cookie);
        const std::string* parent = pick(before, static_cast<std::uint32_t>(record.descriptor));
        if (from == nullptr || parent == nullptr) break;
        const std::string source = *from;
        const std::string target = path_in_folder(*parent, entry_name(record.name, "~"));
        bool target_taken = below(target, source);
        for (const auto& [descriptor, folder] : before) {
          target_taken = target_taken || below(folder, target);
        }
        if (target_taken) break;  // the file system refuses such a rename
        table.move_subtree(source, target);
        const auto moved = snapshot(table, next_descriptor);
        require(moved.size() == before.size());
        for (const auto& [descriptor, folder] : before) {
          const auto& now = moved.at(descriptor);
          if (below(folder, source)) {
            require(below(now, target));
            require(rebase_path(now, target, source) == folder);
          } else {
            require(now == folder);
          }
        }
        table.move_subtree(target, source);
        require(snapshot(table, next_descriptor) == before);
        break;
      }
      default: {  // a folder removed or moved out
        const std::string* gone = pick(before, record.cookie);
        if (gone == nullptr) break;
        const std::string folder = *gone;
        const auto taken = table.take_subtree(folder);
        for (const int descriptor : taken) require(below(before.at(descriptor), folder));
        const auto after = snapshot(table, next_descriptor);
        require(after.size() + taken.size() == before.size());
        for (const auto& [descriptor, remaining] : after) {
          require(!below(remaining, folder));
        }
        break;
      }
    }
  }
  return 0;
}
