#include "commands/pdf/read_pdf_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>

#include "platform/file_io.h"
#include "platform/file_status.h"
#include "platform/os_error.h"
#include "platform/unique_fd.h"

namespace lumeno {
namespace {

std::unexpected<std::string> pdf_not_found(const std::string& path) {
  return std::unexpected("PDF not found: " + path);
}

std::unexpected<std::string> pdf_read_failure(int error_number) {
  return std::unexpected("Failed to read PDF: " + platform::os_error_text(error_number));
}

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

std::expected<std::vector<std::uint8_t>, std::string> read_pdf_file(const std::string& path) {
  // A path holding a NUL byte would be cut short by the system and name
  // another file: it names nothing that exists.
  if (!platform::exists(path)) return pdf_not_found(path);
  const auto file = platform::open_for_reading(path);
  if (!file) return pdf_read_failure(file.error());
  auto bytes = platform::read_to_end(file->get());
  if (!bytes) return pdf_read_failure(bytes.error());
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
