/*
 * Answers requests for PDF files on disk, whole or by one byte range. A request passes through
 * fixed steps: the query gives a checked path, the file is opened, its version becomes the ETag,
 * If-Match is compared, and only then is the range worked out and read. Each step that fails
 * returns a finished plain-text answer, so the caller has no separate error path. Version and
 * bytes come from the same open file, so a path that is pointed at another file meanwhile does not
 * mix the two.
 */
#include "commands/pdf/pdf_route.h"

#include <cstdio>
#include <optional>

#include "assets/request_path.h"
#include "commands/pdf/byte_range.h"
#include "commands/pdf/read_pdf_file.h"
#include "platform/file_io.h"

namespace lumeno::pdf {
namespace {

constexpr std::string_view kTextType = "text/plain; charset=utf-8";

PdfRouteAnswer text_answer(int status, std::string_view text) {
  return {status, std::string(kTextType), std::vector<std::uint8_t>(text.begin(), text.end()), {}};
}

// Lowers ASCII letters by hand, so the result does not depend on the locale: "A.PDF" passes,
// "a.pdf.txt" does not.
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
    // Without a further "&", end is npos: substr then takes the whole rest, and the loop stops
    // after this pair.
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

PdfRouteAnswer read_failure(int error_number) {
  return text_answer(500, pdf_read_failure_text(error_number));
}

// Inode, size and change time in hex, so replacing or changing the file normally gives another
// tag. The quotes belong to the tag, since If-Match is compared with them included. Three values
// of at most 16 digits, two dashes, two quotes and the closing NUL need 53 bytes, which fit in the
// buffer.
std::string entity_tag(const platform::FileVersion& version) {
  char text[64];
  const int size = std::snprintf(text, sizeof text, "\"%llx-%llx-%llx\"",
                                 static_cast<unsigned long long>(version.inode),
                                 static_cast<unsigned long long>(version.size),
                                 static_cast<unsigned long long>(version.changed_ns));
  return std::string(text, static_cast<std::size_t>(size));
}

std::vector<std::uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace

std::string_view uri_query(std::string_view uri) {
  // A "?" after the "#" belongs to the fragment, so "/a#b?c" has no query.
  const std::size_t mark = uri.find_first_of("?#");
  if (mark == std::string_view::npos || uri[mark] == '#') return {};
  const std::string_view rest = uri.substr(mark + 1);
  // "/__pdf?path=/a.pdf#page=2" gives "path=/a.pdf".
  return rest.substr(0, rest.find('#'));
}

std::expected<std::string, PdfRouteAnswer> pdf_route_file(std::string_view query) {
  const auto raw = path_parameter(query);
  if (!raw || raw->empty()) return std::unexpected(text_answer(400, "No PDF path in the request"));
  // Decoded only after the query was split, so an encoded "&" (%26) stays part of the path. The
  // checks below look at the decoded text, which is the path that gets opened.
  std::string path = assets::percent_decode(*raw);
  if (!path.starts_with('/')) return std::unexpected(text_answer(400, "Not an absolute path: " + path));
  if (!ends_with_pdf_extension(path)) return std::unexpected(text_answer(403, "Not a PDF file: " + path));
  return path;
}

PdfRouteAnswer answer_pdf_request(std::string_view query, const PdfRequestHeaders& headers) {
  auto path = pdf_route_file(query);
  if (!path) return std::move(path.error());
  const auto file = open_pdf_file(*path);
  // The status is read off the message, so this prefix must stay the same as the text
  // open_pdf_file produces.
  if (!file) return text_answer(file.error().starts_with("PDF not found: ") ? 404 : 500, file.error());
  const auto version = platform::file_version(file->get());
  if (!version) return read_failure(version.error());
  const std::string tag = entity_tag(*version);
  // An absent If-Match and "*" accept the current version. The comparison precedes the range, so a
  // reader holding an older version gets 412 and not a 416 caused by the new size.
  if (!headers.if_match.empty() && headers.if_match != tag && headers.if_match != "*") {
    return text_answer(412, "PDF changed: " + *path);
  }
  const RangeAsked asked = range_asked(headers.range, version->size);
  PdfRouteAnswer answer{200, "application/pdf", {}, {{"ETag", tag}, {"Accept-Ranges", "bytes"}}};
  const std::string size = std::to_string(version->size);
  if (asked.kind == RangeAsked::Kind::kUnsatisfiable) {
    answer.status = 416;
    answer.headers.emplace_back("Content-Range", "bytes */" + size);
    return answer;
  }
  const auto bytes = asked.kind == RangeAsked::Kind::kPart
                         ? platform::read_part(file->get(), asked.first, asked.length)
                         : platform::read_to_end(file->get());
  if (!bytes) return read_failure(bytes.error());
  if (asked.kind == RangeAsked::Kind::kPart) {
    // Cut short while it was read: the part is no longer the one asked for.
    if (bytes->size() != asked.length) return text_answer(412, "PDF changed: " + *path);
    answer.status = 206;
    // The last position is inclusive: first 0 and length 100 of 1000 bytes give "bytes 0-99/1000".
    answer.headers.emplace_back("Content-Range", "bytes " + std::to_string(asked.first) + "-" +
                                                     std::to_string(asked.first + asked.length - 1) +
                                                     "/" + size);
  }
  answer.body = bytes_of(*bytes);
  return answer;
}

}  // namespace lumeno::pdf
