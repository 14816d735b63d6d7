#pragma once

#include <expected>
#include <string>

namespace lumeno::bibtex {

// The whole file as text. Fails with the system's error text, or with
// "stream did not contain valid UTF-8" when the bytes are not UTF-8.
std::expected<std::string, std::string> read_utf8_file(const std::string& path);

}  // namespace lumeno::bibtex
