// The scheme's PDF route: which requests name a file, and what each answers.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <string>
#include <vector>

#include "commands/pdf/byte_range.h"
#include "commands/pdf/pdf_route.h"
#include "texlive_test_support.h"

namespace lumeno::pdf {
namespace {

using toolchain_test::Scratch;

// Built from the iterator range, so a NUL byte in a body stays in the text instead of ending it.
std::string text_of(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

TEST(PdfRouteQuery, IsTheTextBetweenTheMarkAndAnyFragment) {
  // The fragment is cut before the mark is looked for: in "#x?path=y" the question mark belongs to
  // the fragment, so the query is empty. Only the first mark splits, which leaves "a=1?b=2" whole.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"lumeno-app://localhost/__pdf?path=%2Fa.pdf", "path=%2Fa.pdf"},
      {"lumeno-app://localhost/__pdf?path=%2Fa.pdf#page=2", "path=%2Fa.pdf"},
      {"lumeno-app://localhost/__pdf?a=1?b=2", "a=1?b=2"},
      {"lumeno-app://localhost/__pdf", ""},
      {"lumeno-app://localhost/__pdf#x?path=y", ""},
      {"lumeno-app://localhost/__pdf?", ""},
  };
  for (const auto& [uri, expected] : cases) {
    SCOPED_TRACE(uri);
    EXPECT_EQ(uri_query(uri), expected);
  }
}

TEST(PdfRouteFile, TakesTheOneAbsolutePdfPathAndRefusesTheRest) {
  struct Case {
    std::string query;
    std::string file;  // empty: refused
    int status;
    std::string body;
  };
  // Percent escapes are decoded before the checks, so "..%2Fmain.pdf" is refused as "../main.pdf",
  // while a plus sign stays a plus sign. The absolute-path check comes before the one on the
  // ending: "main.pdf" gets 400, not 403. The ending may be in capitals, but must be the last
  // thing in the path, so "/a.pdf/" is refused. Two path arguments count as none, since neither
  // can be preferred.
  const std::vector<Case> cases = {
      {"path=%2Fhome%2Fu%2Fmain.pdf", "/home/u/main.pdf", 200, ""},
      {"path=/home/u/main.pdf", "/home/u/main.pdf", 200, ""},
      {"path=%2Fa%20b%2Bc%2FR%C3%A9sum%C3%A9.PDF", "/a b+c/Résumé.PDF", 200, ""},
      {"path=/a+b.pdf", "/a+b.pdf", 200, ""},
      {"v=3&path=%2Fx.pdf&other=1", "/x.pdf", 200, ""},
      {"path=%2Fx%25.pdf", "/x%.pdf", 200, ""},
      {"path=/.pdf", "/.pdf", 200, ""},
      {"", "", 400, "No PDF path in the request"},
      {"path=", "", 400, "No PDF path in the request"},
      {"file=%2Fx.pdf", "", 400, "No PDF path in the request"},
      {"xpath=%2Fx.pdf", "", 400, "No PDF path in the request"},
      {"path=%2Fa.pdf&path=%2Fb.pdf", "", 400, "No PDF path in the request"},
      {"path=main.pdf", "", 400, "Not an absolute path: main.pdf"},
      {"path=..%2Fmain.pdf", "", 400, "Not an absolute path: ../main.pdf"},
      {"path=%2Fetc%2Fpasswd", "", 403, "Not a PDF file: /etc/passwd"},
      {"path=%2Fa.pdf%2F", "", 403, "Not a PDF file: /a.pdf/"},
      {"path=%2Fa.pdf.txt", "", 403, "Not a PDF file: /a.pdf.txt"},
      {"path=%2Fpdf", "", 403, "Not a PDF file: /pdf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    const auto file = pdf_route_file(c.query);
    // An empty file column marks a refusal. In the accepted rows the status 200 and the empty body
    // are fillers that nothing compares.
    if (c.file.empty()) {
      ASSERT_FALSE(file.has_value()) << *file;
      EXPECT_EQ(file.error().status, c.status);
      EXPECT_EQ(file.error().content_type, "text/plain; charset=utf-8");
      EXPECT_EQ(text_of(file.error().body), c.body);
    } else {
      ASSERT_TRUE(file.has_value()) << text_of(file.error().body);
      EXPECT_EQ(*file, c.file);
    }
  }
}

TEST(PdfRouteAnswer, ServesTheFileOrTheFailureTextWithItsStatus) {
  Scratch scratch;
  std::string every_byte;
  // All 256 byte values, NUL and line ends among them, show that the body is passed on without any
  // text conversion.
  for (int value = 0; value < 256; ++value) every_byte.push_back(static_cast<char>(value));
  const std::string file = scratch.write("out/main.pdf", every_byte);
  const std::string empty = scratch.write("empty.pdf", "");
  const std::string text = scratch.write("notes.txt", "secret");
  // A folder whose name ends in .pdf gets past the check on the name, so the failure comes from
  // reading it: 500 rather than 403.
  std::filesystem::create_directories(scratch / "folder.pdf");
  const std::string folder = scratch / "folder.pdf";
  const std::string missing = scratch / "missing.pdf";

  struct Case {
    std::string name;
    std::string query;
    int status;
    std::string content_type;
    std::string body;
  };
  // "%00" decodes to a NUL byte in the middle of the path. The name still ends in .pdf, so it
  // passes the name check and is answered as not found, with the NUL kept in the text. The path is
  // not cut at the NUL, which would have served main.pdf. The text file exists, yet it is refused
  // by name and its content stays out of the answer.
  const std::vector<Case> cases = {
      {"every byte value", "path=" + file, 200, "application/pdf", every_byte},
      {"an empty file", "path=" + empty, 200, "application/pdf", ""},
      {"a missing file", "path=" + missing, 404, "text/plain; charset=utf-8",
       "PDF not found: " + missing},
      {"a NUL byte names nothing", "path=" + file + "%00.pdf", 404, "text/plain; charset=utf-8",
       "PDF not found: " + file + std::string("\0.pdf", 5)},
      {"a folder", "path=" + folder, 500, "text/plain; charset=utf-8",
       "Failed to read PDF: Is a directory (os error 21)"},
      {"another kind of file, even one that exists", "path=" + text, 403,
       "text/plain; charset=utf-8", "Not a PDF file: " + text},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // No request headers are given here, so the whole file is asked for.
    const PdfRouteAnswer answer = answer_pdf_request(c.query);
    EXPECT_EQ(answer.status, c.status);
    EXPECT_EQ(answer.content_type, c.content_type);
    EXPECT_EQ(text_of(answer.body), c.body);
  }
}

TEST(PdfRouteRange, TakesOneByteRangeClampedToTheFile) {
  using Kind = RangeAsked::Kind;
  struct Case {
    std::string header;
    std::uint64_t size;
    Kind kind;
    std::uint64_t first;
    std::uint64_t length;
  };
  // The last position is inclusive and is clamped to the size: "90-150" of 100 ends at 99, and 99
  // - 90 + 1 gives 10 bytes. A suffix counts from the end, so "-30" starts at 100 - 30 = 70, and
  // "-300" starts at 0 with all 100 bytes. A start at or past the end, a suffix of zero and an
  // empty file are unsatisfiable. A malformed range, or a number too large for 64 bits, falls back
  // to the whole file instead of an error.
  const std::vector<Case> cases = {
      {"", 100, Kind::kWhole, 0, 0},
      {"bytes=0-9", 100, Kind::kPart, 0, 10},
      {"bytes=90-99", 100, Kind::kPart, 90, 10},
      {"bytes=90-150", 100, Kind::kPart, 90, 10},
      {"bytes=5-5", 100, Kind::kPart, 5, 1},
      {"bytes=10-", 100, Kind::kPart, 10, 90},
      {"bytes=-30", 100, Kind::kPart, 70, 30},
      {"bytes=-300", 100, Kind::kPart, 0, 100},
      {" bytes= 0-9 ", 100, Kind::kPart, 0, 10},
      {"bytes=100-", 100, Kind::kUnsatisfiable, 0, 0},
      {"bytes=100-200", 100, Kind::kUnsatisfiable, 0, 0},
      {"bytes=-0", 100, Kind::kUnsatisfiable, 0, 0},
      {"bytes=0-9", 0, Kind::kUnsatisfiable, 0, 0},
      {"bytes=-5", 0, Kind::kUnsatisfiable, 0, 0},
      // Not served by parts: the whole file.
      {"bytes=9-0", 100, Kind::kWhole, 0, 0},
      {"bytes=0-9,20-29", 100, Kind::kWhole, 0, 0},
      {"items=0-9", 100, Kind::kWhole, 0, 0},
      {"bytes=-", 100, Kind::kWhole, 0, 0},
      {"bytes=+1-9", 100, Kind::kWhole, 0, 0},
      {"bytes=a-9", 100, Kind::kWhole, 0, 0},
      {"bytes=0-99999999999999999999999", 100, Kind::kWhole, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header + " of " + std::to_string(c.size));
    const RangeAsked asked = range_asked(c.header, c.size);
    EXPECT_EQ(asked.kind, c.kind);
    // For the other kinds the zeros in the table are fillers, and the position and length are left
    // unchecked.
    if (c.kind == Kind::kPart) {
      EXPECT_EQ(asked.first, c.first);
      EXPECT_EQ(asked.length, c.length);
    }
  }
}

// Names are compared exactly, case included, and the first match wins. A header that is absent
// gives the empty text, so a test expecting "" accepts an absent header and an empty one alike.
std::string header_of(const PdfRouteAnswer& answer, const std::string& name) {
  for (const auto& [key, value] : answer.headers) {
    if (key == name) return value;
  }
  return "";
}

TEST(PdfRouteAnswer, ServesPartsOfOneVersionOfTheFile) {
  Scratch scratch;
  const std::string file = scratch.write("main.pdf", "0123456789");
  const std::string query = "path=" + file;
  const PdfRouteAnswer whole = answer_pdf_request(query);
  const std::string version = header_of(whole, "ETag");
  // An empty tag would turn the rows that send the version into rows without one, and they would
  // pass without testing it.
  ASSERT_FALSE(version.empty());
  EXPECT_EQ(header_of(whole, "Accept-Ranges"), "bytes");

  struct Case {
    std::string name;
    PdfRequestHeaders headers;
    int status;
    std::string body;
    std::string content_range;
  };
  const std::vector<Case> cases = {
      {"a part", {"bytes=2-4", ""}, 206, "234", "bytes 2-4/10"},
      {"a part of the version held", {"bytes=2-4", version}, 206, "234", "bytes 2-4/10"},
      {"a part reaching past the end", {"bytes=8-20", version}, 206, "89", "bytes 8-9/10"},
      {"the last bytes", {"bytes=-3", ""}, 206, "789", "bytes 7-9/10"},
      {"a part past the end", {"bytes=10-", ""}, 416, "", "bytes */10"},
      {"any version", {"bytes=0-0", "*"}, 206, "0", "bytes 0-0/10"},
      {"another version", {"bytes=0-4", "\"0-a-0\""}, 412, "PDF changed: " + file, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PdfRouteAnswer answer = answer_pdf_request(query, c.headers);
    EXPECT_EQ(answer.status, c.status);
    EXPECT_EQ(text_of(answer.body), c.body);
    EXPECT_EQ(header_of(answer, "Content-Range"), c.content_range);
  }

  // Written anew in place, as the next compile does: parts of the old version are refused.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // The new text is ten bytes long like the old one, so the size alone cannot tell the two
  // versions apart.
  scratch.write("main.pdf", "abcdefghij");
  const PdfRouteAnswer stale = answer_pdf_request(query, {"bytes=0-4", version});
  EXPECT_EQ(stale.status, 412);
  EXPECT_EQ(text_of(stale.body), "PDF changed: " + file);
  // With no version sent, the same range is served from the new content, under a new tag.
  const PdfRouteAnswer fresh = answer_pdf_request(query, {"bytes=0-4", ""});
  EXPECT_EQ(text_of(fresh.body), "abcde");
  EXPECT_NE(header_of(fresh, "ETag"), version);
}

TEST(PdfRouteAnswer, RefusesPartsOfWhatCannotBeRead) {
  Scratch scratch;
  std::filesystem::create_directories(scratch / "folder.pdf");
  const std::string folder = scratch / "folder.pdf";
  const std::string missing = scratch / "missing.pdf";
  // Asking for a part does not change how a failure is answered: status and text are those of a
  // request for the whole file, not a 416.
  const PdfRouteAnswer of_folder = answer_pdf_request("path=" + folder, {"bytes=0-9", ""});
  EXPECT_EQ(of_folder.status, 500);
  EXPECT_EQ(text_of(of_folder.body), "Failed to read PDF: Is a directory (os error 21)");
  const PdfRouteAnswer of_missing = answer_pdf_request("path=" + missing, {"bytes=0-9", ""});
  EXPECT_EQ(of_missing.status, 404);
  EXPECT_EQ(text_of(of_missing.body), "PDF not found: " + missing);
}

}  // namespace
}  // namespace lumeno::pdf
