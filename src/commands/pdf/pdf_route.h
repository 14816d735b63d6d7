#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumeno::pdf {

// The app's own scheme serves a PDF from disk at
//   lumeno-app://localhost/__pdf?path=<percent-encoded absolute path>
// so the viewer gets the bytes as one binary body. Carried as a JSON array of
// numbers they take seconds to cross into the page for a long document.
inline constexpr std::string_view kPdfRoutePath = "/__pdf";

struct PdfRouteAnswer {
  int status = 200;
  std::string content_type;
  std::vector<std::uint8_t> body;
  // Headers beyond the type: the file's version and how a part lies in it.
  std::vector<std::pair<std::string, std::string>> headers;
};

// The request headers the route reads; empty when the request has none.
struct PdfRequestHeaders {
  std::string range;
  // The version (an ETag of an earlier answer) the reader holds parts of: a
  // part of another version of the file would corrupt what it has.
  std::string if_match;
};

// The query of a URI: the text after the first "?" up to any "#"; empty when
// there is none.
std::string_view uri_query(std::string_view uri);

// The file a request of the route names: the query's one `path` parameter,
// percent-decoded ("+" stays a plus sign). Only absolute paths of ".pdf" files
// (any letter case) pass; the error is the answer that refuses the request.
std::expected<std::string, PdfRouteAnswer> pdf_route_file(std::string_view query);

// The whole answer to a request of the route with this query: the file's bytes
// as application/pdf (200, or 206 with Content-Range for the one range asked;
// 416 for a range past the end), each with the file's ETag and Accept-Ranges,
// or a plain-text refusal ("PDF not found: {path}" 404, "Failed to read PDF:
// {error}" 500, malformed requests 400, other files 403, "PDF changed: {path}"
// 412 when `if_match` names another version).
// Reads the file, so it blocks: never call it on the window's thread.
PdfRouteAnswer answer_pdf_request(std::string_view query, const PdfRequestHeaders& headers = {});

}  // namespace lumeno::pdf
