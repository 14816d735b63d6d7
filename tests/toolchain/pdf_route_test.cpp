// The scheme's PDF route: which requests name a file, and what each answers.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "commands/pdf/pdf_route.h"
#include "texlive_test_support.h"

namespace lumeno::pdf {
namespace {

using toolchain_test::Scratch;

std::string text_of(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

TEST(PdfRouteQuery, IsTheTextBetweenTheMarkAndAnyFragment) {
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
  for (int value = 0; value < 256; ++value) every_byte.push_back(static_cast<char>(value));
  const std::string file = scratch.write("out/main.pdf", every_byte);
  const std::string empty = scratch.write("empty.pdf", "");
  const std::string text = scratch.write("notes.txt", "secret");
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
    const PdfRouteAnswer answer = answer_pdf_request(c.query);
    EXPECT_EQ(answer.status, c.status);
    EXPECT_EQ(answer.content_type, c.content_type);
    EXPECT_EQ(text_of(answer.body), c.body);
  }
}

}  // namespace
}  // namespace lumeno::pdf
