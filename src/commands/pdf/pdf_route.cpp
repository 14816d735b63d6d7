#include "commands/pdf/pdf_route.h"

#include <optional>

#include "assets/request_path.h"
#include "commands/pdf/read_pdf_file.h"

namespace lumeno::pdf {
namespace {

constexpr std::string_view kTextType = "text/plain; charset=utf-8";

PdfRouteAnswer text_answer(int status, std::string_view text) {
  return {status, std::string(kTextType), std::vector<std::uint8_t>(text.begin(), text.end())};
}

bool ends_with_pdf_extension(std::string_view path) {
  constexpr std::string_view kExtension = ".pdf";
  if (path.size() < kExtension.size()) return false;
  const std::string_view tail = path.substr(path.size() - kExtension.size());
  for (std::size_t i = 0; i < kExtension.size(); ++i) {
    const char c = tail[i];
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower != kExtension[i]) return false;
  }
  return true;
}

// The raw value of the one `path` parameter; none when it is missing or given
// twice (two values would leave it unclear which file was meant).
std::optional<std::string_view> path_parameter(std::string_view query) {
  constexpr std::string_view kKey = "path=";
  std::optional<std::string_view> found;
  while (true) {
    const std::size_t end = query.find('&');
    const std::string_view pair = query.substr(0, end);
    if (pair.starts_with(kKey)) {
      if (found) return std::nullopt;
      found = pair.substr(kKey.size());
    }
    if (end == std::string_view::npos) break;
    query.remove_prefix(end + 1);
  }
  return found;
}

}  // namespace

std::string_view uri_query(std::string_view uri) {
  const std::size_t mark = uri.find_first_of("?#");
  if (mark == std::string_view::npos || uri[mark] == '#') return {};
  const std::string_view rest = uri.substr(mark + 1);
  return rest.substr(0, rest.find('#'));
}

std::expected<std::string, PdfRouteAnswer> pdf_route_file(std::string_view query) {
  const auto raw = path_parameter(query);
  if (!raw || raw->empty()) return std::unexpected(text_answer(400, "No PDF path in the request"));
  std::string path = assets::percent_decode(*raw);
  if (!path.starts_with('/')) return std::unexpected(text_answer(400, "Not an absolute path: " + path));
  if (!ends_with_pdf_extension(path)) return std::unexpected(text_answer(403, "Not a PDF file: " + path));
  return path;
}

PdfRouteAnswer answer_pdf_request(std::string_view query) {
  auto path = pdf_route_file(query);
  if (!path) return std::move(path.error());
  auto bytes = read_pdf_file(*path);
  if (!bytes) {
    const bool missing = bytes.error().starts_with("PDF not found: ");
    return text_answer(missing ? 404 : 500, bytes.error());
  }
  return {200, "application/pdf", std::move(*bytes)};
}

}  // namespace lumeno::pdf
