#include "commands/files/file_entry.h"

#include <utility>

namespace lumeno {
namespace {

RecordJson record_without_children(const FileEntry& entry) {
  RecordJson record = RecordJson::object();
  // Room for the four members at once: a tree has tens of thousands of records.
  record.get_ref<RecordJson::object_t&>().reserve(4);
  record["name"] = entry.name;
  record["path"] = entry.path;
  record["is_dir"] = entry.is_dir;
  record["children"] = entry.children ? RecordJson::array() : RecordJson(nullptr);
  return record;
}

}  // namespace

void to_json(RecordJson& json, const FileEntry& entry) {
  json = record_without_children(entry);
  // Each pending folder with the JSON array its children go into. An array is
  // filled completely before pointers into it are taken, so they stay valid.
  std::vector<std::pair<const FileEntry*, RecordJson*>> pending;
  if (entry.children) pending.emplace_back(&entry, &json["children"]);
  while (!pending.empty()) {
    const auto [folder, array] = pending.back();
    pending.pop_back();
    const auto& children = *folder->children;
    array->get_ref<RecordJson::array_t&>().reserve(children.size());
    for (const auto& child : children) array->push_back(record_without_children(child));
    for (std::size_t i = 0; i < children.size(); ++i) {
      if (children[i].children) pending.emplace_back(&children[i], &(*array)[i]["children"]);
    }
  }
}

}  // namespace lumeno
