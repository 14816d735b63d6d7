#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace lumeno::compile {

// The names of the files that a pass's lines report missing, without repeats,
// in the order of their first appearance. A line that holds "not found" names
// the text between "File `" and the next "'" (else between "File '" and the
// next "'"); a line not settled that way names the text between "I can't find
// file `" and the next "'". The closing quote must be on the same line; an
// empty name is no name.
std::vector<std::string> find_missing_files(const std::vector<std::string>& lines);

// Whether a missing name is the main file itself, as the engine reports it
// when the file is gone: in the form of its command-line argument, so perhaps
// after "./" and, when it holds a blank, in double quotes. Such a file is the
// project's own and no package can provide it.
bool names_main_file(std::string_view name, std::string_view main_file);

// The names not in `tried`, in their order (compared as exact text).
std::vector<std::string> retain_untried_files(const std::vector<std::string>& names,
                                              const std::set<std::string>& tried);

}  // namespace lumeno::compile
