#pragma once

#include <string>
#include <vector>

namespace lumeno::context {

// The links among the arguments of a later start of the program (program path
// first) that go to the first one: every argument after the program path that
// begins with the bytes "lumeno://" (case matters), in order, unchanged.
std::vector<std::string> deep_link_arguments(const std::vector<std::string>& arguments);

}  // namespace lumeno::context
