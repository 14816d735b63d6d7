/*
 * Sets one key in a key file's text by splitting it into lines and copying them to a new string
 * around the changed entry. A first pass over the lines finds whether the group already holds the
 * key and where a new entry would go. The second pass copies, replaces or inserts, and a group
 * that never appeared is appended at the end. The lines are views into the caller's text, so that
 * text must outlive them.
 */
#include "platform/key_file_edit.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace lumeno::platform {
namespace {

constexpr std::string_view kBlanks = " \t";

std::string_view trim_blanks(std::string_view text) {
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

struct Line {
  // The line as it is in the file, with its line ending if it has one.
  std::string_view whole;
  // Without the line ending ("\n" or "\r\n") and the blanks around.
  std::string_view content;
  std::string_view ending() const { return whole.substr(whole.size() - ending_size); }
  std::size_t ending_size = 0;
};

std::vector<Line> split_lines(std::string_view text) {
  std::vector<Line> lines;
  while (!text.empty()) {
    const auto feed = text.find('\n');
    const std::size_t size = feed == std::string_view::npos ? text.size() : feed + 1;
    Line line;
    line.whole = text.substr(0, size);
    std::string_view content = line.whole;
    if (content.ends_with('\n')) content.remove_suffix(1);
    if (content.ends_with('\r')) content.remove_suffix(1);
    // For "k=v\r\n" the whole is 5 bytes, the content 3 and the ending 2.
    line.ending_size = line.whole.size() - content.size();
    line.content = trim_blanks(content);
    lines.push_back(line);
    text.remove_prefix(size);
  }
  return lines;
}

// The name between the brackets is not trimmed, so "[ a ]" does not match the group "a"; "[]"
// gives an empty name.
std::optional<std::string_view> group_name(const Line& line) {
  if (line.content.size() < 2 || !line.content.starts_with('[') || !line.content.ends_with(']')) {
    return std::nullopt;
  }
  return line.content.substr(1, line.content.size() - 2);
}

bool is_blank_or_comment(const Line& line) {
  return line.content.empty() || line.content.starts_with('#');
}

bool holds_key(const Line& line, std::string_view key) {
  if (is_blank_or_comment(line)) return false;
  // The first "=" splits the line, so a value may hold more of them, and "Name[de]=x" does not
  // match the key "Name".
  const auto equals = line.content.find('=');
  return equals != std::string_view::npos && trim_blanks(line.content.substr(0, equals)) == key;
}

}  // namespace

std::string set_key_file_value(std::string_view text, std::string_view group, std::string_view key,
                               std::string_view value) {
  const std::string entry = std::string(key) + "=" + std::string(value);
  const auto lines = split_lines(text);

  // Where the entry goes when the key is not there yet: after the last entry
  // of the group's first appearance (or its header), so blank lines and the
  // comments that introduce the next group stay where they are.
  std::optional<std::size_t> insert_after;
  bool key_found = false;
  bool in_group = false;
  bool in_first_appearance = false;
  for (std::size_t index = 0; index < lines.size(); ++index) {
    if (const auto name = group_name(lines[index])) {
      in_group = *name == group;
      // True only for the first header of the group, since insert_after is set from then on; a
      // later header of the same name still counts for finding the key.
      in_first_appearance = in_group && !insert_after;
      if (in_first_appearance) insert_after = index;
      continue;
    }
    if (!in_group) continue;
    if (holds_key(lines[index], key)) key_found = true;
    if (in_first_appearance && !is_blank_or_comment(lines[index])) insert_after = index;
  }

  std::string result;
  result.reserve(text.size() + entry.size() + group.size() + 8);
  bool key_written = false;
  in_group = false;
  for (std::size_t index = 0; index < lines.size(); ++index) {
    const Line& line = lines[index];
    if (const auto name = group_name(line)) in_group = *name == group;
    if (in_group && holds_key(line, key)) {
      if (!key_written) {
        result += entry;
        // The replaced line keeps its own ending, so a CRLF file stays so here and a last line
        // without a line feed gains none.
        result += line.ending();
        key_written = true;
      }
      continue;
    }
    result += line.whole;
    // An empty insert_after equals no index. Adding y=2 to [a] in "[a]\nx=1\n\n[b]\n" puts it
    // after x=1, before the blank line.
    if (!key_found && insert_after == index) {
      if (line.ending_size == 0) result += '\n';
      result += entry;
      result += '\n';
      key_written = true;
    }
  }
  // Reached without a written key only when the group has no header in the text. Adding y=2 in [b]
  // to "[a]\nx=1" gives "[a]\nx=1\n\n[b]\ny=2\n"; a last line that is already blank gets no second
  // one.
  if (!key_written) {
    if (!result.empty()) {
      if (!result.ends_with('\n')) result += '\n';
      if (!lines.back().content.empty()) result += '\n';
    }
    result += "[" + std::string(group) + "]\n" + entry + "\n";
  }
  return result;
}

}  // namespace lumeno::platform
