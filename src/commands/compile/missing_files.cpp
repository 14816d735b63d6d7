/*
 * Picks file names out of TeX's error lines and narrows them to those worth a package search.
 * find_missing_files scans for fixed phrases, names_main_file recognises the project's own main
 * file, and retain_untried_files leaves out names from earlier attempts. It all works on text; the
 * disk is not consulted.
 */
#include "commands/compile/missing_files.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace lumeno::compile {
namespace {

// The text between the first `marker` and the next "'", when both are there.
std::optional<std::string_view> quoted_after(std::string_view line, std::string_view marker) {
  const auto start = line.find(marker);
  if (start == std::string_view::npos) return std::nullopt;
  // The closing quote is searched after the marker, so the marker's own "'" (as in "can't") cannot
  // end the name. "File `foo.sty' not found" gives foo.sty.
  const auto rest = line.substr(start + marker.size());
  const auto end = rest.find('\'');
  if (end == std::string_view::npos) return std::nullopt;
  return rest.substr(0, end);
}

void add_name(std::vector<std::string>& names, std::string_view name) {
  if (name.empty() || std::ranges::find(names, name) != names.end()) return;
  names.emplace_back(name);
}

std::string_view without_dot_slash(std::string_view path) {
  return path.starts_with("./") ? path.substr(2) : path;
}

}  // namespace

std::vector<std::string> find_missing_files(const std::vector<std::string>& lines) {
  std::vector<std::string> names;
  for (const std::string_view line : lines) {
    if (line.find("not found") != std::string_view::npos) {
      if (const auto name = quoted_after(line, "File `")) {
        add_name(names, *name);
        // The backquote form settles the line; after the "File '" form the last phrase is still
        // tried, and add_name drops a repeat.
        continue;
      }
      if (const auto name = quoted_after(line, "File '")) add_name(names, *name);
    }
    if (const auto name = quoted_after(line, "I can't find file `")) add_name(names, *name);
  }
  return names;
}

bool names_main_file(std::string_view name, std::string_view main_file) {
  // The quotes come off first because "./" stands inside them: "./my paper.tex" in double quotes
  // then matches my paper.tex. The size check keeps a lone double quote from counting as a quoted
  // empty name.
  if (name.size() >= 2 && name.starts_with('"') && name.ends_with('"')) {
    name = name.substr(1, name.size() - 2);
  }
  return without_dot_slash(name) == without_dot_slash(main_file);
}

std::vector<std::string> retain_untried_files(const std::vector<std::string>& names,
                                              const std::set<std::string>& tried) {
  std::vector<std::string> untried;
  for (const auto& name : names) {
    if (!tried.contains(name)) untried.push_back(name);
  }
  return untried;
}

}  // namespace lumeno::compile
