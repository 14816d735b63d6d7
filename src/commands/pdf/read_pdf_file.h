#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "lib/json_text.h"
#include "platform/unique_fd.h"

namespace lumeno {

// Every byte of the file at `path`, whatever it holds. The error is the
// user-facing message: "PDF not found: {path}" when nothing is there,
// "Failed to read PDF: {error}" when it cannot be read (a folder, say).
std::expected<std::vector<std::uint8_t>, std::string> read_pdf_file(const std::string& path);

// The file at `path` open for reading, with read_pdf_file's failure texts.
std::expected<platform::UniqueFd, std::string> open_pdf_file(const std::string& path);

// "Failed to read PDF: {error}" for a read of an open PDF that failed.
std::string pdf_read_failure_text(int error_number);

// The bytes as the command answers them: a compact JSON array of their values.
JsonText pdf_bytes_json(const std::vector<std::uint8_t>& bytes);

}  // namespace lumeno
