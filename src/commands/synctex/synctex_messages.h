#pragma once

#include <string>
#include <string_view>

namespace lumeno::synctex {

inline constexpr std::string_view kSynctexNotFound =
    "synctex binary not found in TeX Live installation";

// "Failed to run synctex: {error}".
std::string synctex_run_failure(std::string_view error);

// The no-result message of one direction ("forward" or "inverse"), quoting the
// first 500 characters of the output (valid UTF-8) as it was printed.
std::string synctex_no_result(std::string_view direction, std::string_view output);

}  // namespace lumeno::synctex
