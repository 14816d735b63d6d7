/*
 * Reads tlmgr's search listing line by line, remembering the latest package header until a line
 * holds the file name.
 */
#include "commands/compile/tlmgr_search_output.h"

#include "commands/compile/output_lines.h"

namespace lumeno::compile {
namespace {

std::string_view trimmed(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\n\r\f\v";
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace

std::optional<std::string> package_from_search_output(std::string_view output,
                                                      std::string_view file) {
  std::optional<std::string> current;
  for (const auto& raw : split_output_lines(output)) {
    auto line = trimmed(raw);
    // Headers are never searched for the file name. With "foo:" followed by
    // "tex/latex/foo/foo.sty", a search for foo.sty sets current to foo, then returns it at the
    // second line.
    if (line.ends_with(':')) {
      while (line.ends_with(':')) line.remove_suffix(1);
      if (line != "texlive.infra") current = std::string(line);
      continue;
    }
    if (current && line.find(file) != std::string_view::npos) return current;
  }
  return std::nullopt;
}

}  // namespace lumeno::compile
