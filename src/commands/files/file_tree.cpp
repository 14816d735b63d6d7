#include "commands/files/file_tree.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "commands/files/directory_listing.h"
#include "commands/files/entry_order.h"
#include "platform/folder_listing.h"
#include "platform/path_join.h"
#include "platform/utf8.h"

namespace lumeno::files {
namespace {

// A folder still to be listed, and the place its listing goes.
struct PendingFolder {
  // The folder's real bytes, which a name that is not valid UTF-8 keeps, so
  // such a folder is still listed; `path_text` is what the caller sees.
  std::string disk_path;
  std::string path_text;
  std::vector<FileEntry>* listing;
};

struct Candidate {
  std::string disk_name;
  FileEntry entry;
  EntrySortKey key;
};

std::vector<Candidate> shown_entries(const std::string& disk_path, const std::string& path_text,
                                     platform::LinkAtPath link_at_path) {
  auto listed = platform::list_folder(disk_path, link_at_path);
  if (!listed) return {};
  std::vector<Candidate> shown;
  shown.reserve(listed->size());
  for (auto& item : *listed) {
    if (is_left_out_of_listings(item.name)) continue;
    const bool is_dir = item.kind == platform::EntryKind::Folder;
    std::string name = platform::to_valid_utf8(item.name);
    EntrySortKey key = sort_key_of(is_dir, name);
    std::string path = platform::path_in_folder(path_text, name);
    shown.push_back(Candidate{
        std::move(item.name),
        FileEntry{std::move(name), std::move(path), is_dir,
                  is_dir ? std::optional<std::vector<FileEntry>>(std::in_place) : std::nullopt},
        std::move(key)});
  }
  std::stable_sort(shown.begin(), shown.end(), [](const Candidate& a, const Candidate& b) {
    return compare_entries(a.key, b.key);
  });
  return shown;
}

}  // namespace

std::vector<FileEntry> build_file_tree(const std::string& path) {
  std::vector<FileEntry> top;
  // An explicit stack rather than recursion: no nesting depth can exhaust the
  // thread's stack.
  std::vector<PendingFolder> pending{{path, path, &top}};
  while (!pending.empty()) {
    PendingFolder folder = std::move(pending.back());
    pending.pop_back();
    // The folder the caller named may be a link; one met below it is never entered.
    const auto link_at_path =
        folder.listing == &top ? platform::LinkAtPath::Follow : platform::LinkAtPath::Refuse;
    auto shown = shown_entries(folder.disk_path, folder.path_text, link_at_path);
    auto& listing = *folder.listing;
    listing.reserve(shown.size());
    for (auto& candidate : shown) listing.push_back(std::move(candidate.entry));
    // The listing is complete before pointers into it are taken, so they stay valid.
    for (std::size_t i = shown.size(); i-- > 0;) {
      if (!listing[i].is_dir) continue;
      pending.push_back(PendingFolder{platform::path_in_folder(folder.disk_path, shown[i].disk_name),
                                      listing[i].path, &*listing[i].children});
    }
  }
  return top;
}

}  // namespace lumeno::files
