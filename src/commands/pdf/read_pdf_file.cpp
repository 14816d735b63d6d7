#include "commands/pdf/read_pdf_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>
#include <utility>

#include "platform/file_io.h"
#include "platform/file_status.h"
#include "platform/os_error.h"
#include "platform/unique_fd.h"

namespace lumeno {
namespace {

// Each byte value's decimal digits followed by a comma, so the array is
// written by copying rather than by formatting five million numbers.
struct ByteTexts {
  std::array<std::array<char, 4>, 256> text{};
  std::array<std::uint8_t, 256> size{};

  ByteTexts() {
    for (unsigned value = 0; value < 256; ++value) {
      const std::string digits = std::to_string(value) + ",";
      for (std::size_t i = 0; i < digits.size(); ++i) text[value][i] = digits[i];
      size[value] = static_cast<std::uint8_t>(digits.size());
    }
  }
};

}  // namespace

std::string pdf_read_failure_text(int error_number) {
  return "Failed to read PDF: " + platform::os_error_text(error_number);
}

std::expected<platform::UniqueFd, std::string> open_pdf_file(const std::string& path) {
  // A path holding a NUL byte would be cut short by the system and name
  // another file: it names nothing that exists.
  if (!platform::exists(path)) return std::unexpected("PDF not found: " + path);
  auto file = platform::open_for_reading(path);
  if (!file) return std::unexpected(pdf_read_failure_text(file.error()));
  return std::move(*file);
}

std::expected<std::vector<std::uint8_t>, std::string> read_pdf_file(const std::string& path) {
  const auto file = open_pdf_file(path);
  if (!file) return std::unexpected(file.error());
  auto bytes = platform::read_to_end(file->get());
  if (!bytes) return std::unexpected(pdf_read_failure_text(bytes.error()));
  return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
}

JsonText pdf_bytes_json(const std::vector<std::uint8_t>& bytes) {
  static const ByteTexts kTexts;
  JsonText json;
  json.text.resize(2 + bytes.size() * 4);
  char* out = json.text.data();
  *out++ = '[';
  for (const std::uint8_t byte : bytes) {
    const auto& text = kTexts.text[byte];
    std::copy_n(text.data(), 4, out);  // the whole slot; only `size` of it counts
    out += kTexts.size[byte];
  }
  if (!bytes.empty()) --out;  // the last comma
  *out++ = ']';
  json.text.resize(static_cast<std::size_t>(out - json.text.data()));
  return json;
}

}  // namespace lumeno
