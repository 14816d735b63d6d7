#include "commands/files/file_entry.h"

#include "lib/json_text.h"

namespace lumeno {

std::string file_tree_json(const std::vector<FileEntry>& tree) {
  struct Level {
    const std::vector<FileEntry>* entries;
    std::size_t next = 0;
  };
  std::string out;
  out.reserve(128 * tree.size() + 2);
  out.push_back('[');
  std::vector<Level> stack{{&tree}};
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.next == level.entries->size()) {
      stack.pop_back();
      // A nested list closes its own array and the entry that holds it.
      out += stack.empty() ? "]" : "]}";
      continue;
    }
    const FileEntry& entry = (*level.entries)[level.next++];
    if (level.next > 1) out.push_back(',');
    out += "{\"name\":";
    append_json_string(out, entry.name);
    out += ",\"path\":";
    append_json_string(out, entry.path);
    out += entry.is_dir ? ",\"is_dir\":true,\"children\":" : ",\"is_dir\":false,\"children\":";
    if (!entry.children) {
      out += "null}";
      continue;
    }
    out.push_back('[');
    // `level` is not used past this point: the push may move it.
    stack.push_back({&*entry.children});
  }
  return out;
}

}  // namespace lumeno
