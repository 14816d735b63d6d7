// Frames, the header rules of the reader and file URIs, over in-memory input.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands/lsp/byte_reader.h"
#include "commands/lsp/file_uri.h"
#include "commands/lsp/lsp_framing.h"

namespace lumeno::lsp {
namespace {

// Every message the input yields until the reader gives up.
std::vector<Json> read_all(const std::string& input, std::size_t chunk) {
  // The chunk size caps what a single read hands over, so the same input can reach the reader
  // whole or cut at awkward places.
  BufferedByteReader reader(memory_byte_source(input, chunk));
  // The first refusal ends the list, whether the input is at its end or a header or body is bad.
  // Messages behind a bad one therefore never show up in the result.
  std::vector<Json> messages;
  while (auto message = read_lsp_message(reader)) messages.push_back(*message);
  return messages;
}

// The length counts bytes of the serialised body, not characters. For the two-byte character the
// body is 1 brace, 3 for the quoted key, 1 colon, 2 quotes, 2 bytes of text and 1 brace, which
// makes 10. In the request envelope the keys go in as params, method, jsonrpc, id and come out in
// alphabetical order.
TEST(LspFraming, FrameCountsBytesAndSortsKeys) {
  struct Case {
    const char* name;
    Json message;
    std::string frame;
  };
  const std::vector<Case> cases = {
      {"empty object", Json::object(), "Content-Length: 2\r\n\r\n{}"},
      {"two-byte character", Json{{"t", "\xc3\xa9"}}, "Content-Length: 10\r\n\r\n{\"t\":\"\xc3\xa9\"}"},
      {"request envelope",
       Json{{"params", nullptr}, {"method", "shutdown"}, {"jsonrpc", "2.0"}, {"id", 7}},
       "Content-Length: 58\r\n\r\n{\"id\":7,\"jsonrpc\":\"2.0\",\"method\":\"shutdown\",\"params\":null}"},
      {"escapes", Json{{"s", "a\"b\\c\n"}}, "Content-Length: 17\r\n\r\n{\"s\":\"a\\\"b\\\\c\\n\"}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(frame_lsp_message(c.message), c.frame);
  }
}

// An empty list of messages means that the first read was already refused. A header name counts
// only with its exact case and a space after the colon, which is why a bare "Content-Length:"
// leaves an earlier 2 standing while "Content-Length: x" replaces it and spoils the message. The
// value 18446744073709551616 is 2 to the power of 64, one more than 64 bits can hold.
TEST(LspFraming, ReaderFollowsTheHeaderRules) {
  struct Case {
    const char* name;
    std::string input;
    std::vector<Json> messages;
  };
  const std::vector<Case> cases = {
      {"other header ignored", "Content-Length: 2\r\nContent-Type: x\r\n\r\n{}", {Json::object()}},
      {"line feeds alone", "Content-Length: 2\n\n[]", {Json::array()}},
      {"lower case is another header", "content-length: 2\r\n\r\n{}", {}},
      {"no space is another header", "Content-Length:2\r\n\r\n{}", {}},
      {"plus sign", "Content-Length: +2\r\n\r\n{}", {Json::object()}},
      {"letters after digits", "Content-Length: 2abc\r\n\r\n{}", {}},
      {"minus sign", "Content-Length: -2\r\n\r\n{}", {}},
      {"two spaces", "Content-Length:  2\r\n\r\n{}", {}},
      {"lone sign", "Content-Length: +\r\n\r\n{}", {}},
      {"beyond 64 bits", "Content-Length: 18446744073709551616\r\n\r\n{}", {}},
      {"bare name keeps the value", "Content-Length: 2\r\nContent-Length:\r\n\r\n{}",
       {Json::object()}},
      {"last one wins", "Content-Length: 90\r\nContent-Length: 2\r\n\r\n{}", {Json::object()}},
      {"last one wins even when bad", "Content-Length: 2\r\nContent-Length: x\r\n\r\n{}", {}},
      {"zero", "Content-Length: 0\r\n\r\n", {}},
      {"no header at all", "\r\n{}", {}},
      {"body cut short", "Content-Length: 10\r\n\r\n{}", {}},
      {"end inside the header", "Content-Length: 2\r\n", {}},
      {"empty input", "", {}},
      {"next header follows the body",
       "Content-Length: 2\r\n\r\n{}Content-Length: 7\r\n\r\n[1,2,3]", {Json::object(), Json{1, 2, 3}}},
      {"text after the value", "Content-Length: 4\r\n\r\n{}xy", {}},
      {"white space after the value", "Content-Length: 4\r\n\r\n{} \n", {Json::object()}},
      {"not JSON", "Content-Length: 4\r\n\r\nnope", {}},
      {"header line not UTF-8", "X: \xff\r\nContent-Length: 2\r\n\r\n{}", {}},
      {"Unicode white space trimmed", "Content-Length: 2\xc2\xa0\r\n\r\n{}", {Json::object()}},
      {"a message that is no object", "Content-Length: 1\r\n\r\n7", {Json(7)}},
  };
  for (const auto& c : cases) {
    // Reads of one byte split each line end and each multi-byte character, reads of three cut at
    // shifting places, and 8192 delivers any of these inputs in one go. The outcome must not
    // depend on the cuts.
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{8192}}) {
      SCOPED_TRACE(std::string(c.name) + ", reads of " + std::to_string(chunk));
      EXPECT_EQ(read_all(c.input, chunk), c.messages);
    }
  }
}

// A source that yields the header, then spaces without end, and counts what
// it handed out: a reader that trusted a huge length would drain it.
struct EndlessBody {
  std::string header;
  // Shared, because the source keeps its own copy of the pointer: the test can still read the
  // count after the source has moved into the reader.
  std::shared_ptr<std::atomic<std::size_t>> handed_out = std::make_shared<std::atomic<std::size_t>>(0);

  ByteSource source() const {
    // Header and counter are captured by value, so the source does not depend on the lifetime of
    // this struct.
    return [header = header, handed = handed_out](std::span<char> into)
               -> std::expected<std::size_t, std::string> {
      // The count of bytes handed out doubles as the position in the stream, so each call goes on
      // where the last one stopped.
      const std::size_t offset = *handed;
      std::size_t count = 0;
      for (; count < into.size(); ++count) {
        const std::size_t at = offset + count;
        into[count] = at < header.size() ? header[at] : ' ';
      }
      *handed += count;
      // The buffer is filled to the brim each time, so the reader never sees an end of input that
      // could stop it for another reason than the length.
      return count;
    };
  }
};

TEST(LspFraming, LengthAboveTheCapIsRefusedWithoutReadingTheBody) {
  // One more than the largest length accepted by default.
  EndlessBody input{"Content-Length: " + std::to_string(kMaxLspContentLength + 1) + "\r\n\r\n"};
  BufferedByteReader reader(input.source());
  EXPECT_EQ(read_lsp_message(reader), std::nullopt);
  // The fill that brings the header also brings spaces behind it, so the bound is one full buffer
  // and not the size of the header.
  EXPECT_LE(input.handed_out->load(), BufferedByteReader::kDefaultCapacity);
}

TEST(LspFraming, CapIsTheLargestLengthRead) {
  constexpr std::size_t kCap = 16;
  // The limit itself is still accepted: 16 must give a message and 17 must not.
  for (const std::size_t length : {kCap, kCap + 1}) {
    SCOPED_TRACE(length);
    // Leading spaces are valid JSON white space, so the body parses at either length and the cap
    // alone decides. For 16 this is 14 spaces and the two braces.
    const std::string body = std::string(length - 2, ' ') + "{}";
    BufferedByteReader reader(
        memory_byte_source("Content-Length: " + std::to_string(length) + "\r\n\r\n" + body));
    EXPECT_EQ(read_lsp_message(reader, kCap).has_value(), length <= kCap);
  }
}

TEST(LspFraming, HeaderLineWithoutEndIsRefused) {
  // One byte above the line limit, with no line feed anywhere.
  BufferedByteReader reader(memory_byte_source(std::string(kMaxLspHeaderLine + 1, 'x')));
  EXPECT_EQ(read_lsp_message(reader), std::nullopt);
}

TEST(LspFraming, FailedReadEndsTheMessage) {
  int calls = 0;
  BufferedByteReader reader(
      [&calls](std::span<char> into) -> std::expected<std::size_t, std::string> {
        // The first call delivers a complete header line but not the blank line that ends the
        // header, so the reader has to ask again and meets the error there.
        if (calls++ > 0) return std::unexpected(std::string("Input/output error (os error 5)"));
        const std::string header = "Content-Length: 2\r\n";
        // The 19 bytes are copied without looking at the size of the target, which relies on the
        // reader offering at least that much room on its first read.
        std::memcpy(into.data(), header.data(), header.size());
        return header.size();
      });
  EXPECT_EQ(read_lsp_message(reader), std::nullopt);
}

// A drive letter becomes lower case, backslashes become slashes, and a space, "#", "?" or "%" is
// escaped, while bytes outside ASCII pass unchanged. The percent sign is escaped even where it
// looks like an escape already, so "100%20" turns into "100%2520". A path that does not begin with
// a slash gets one, and a share keeps its two, which gives four in a row after "file:".
TEST(LspFraming, FileUriEscapesAsTheFrontEndDoes) {
  struct Case {
    const char* path;
    const char* uri;
  };
  const std::vector<Case> cases = {
      {R"(C:\Work\My Paper\main.tex)", "file:///c:/Work/My%20Paper/main.tex"},
      {R"(c:\x)", "file:///c:/x"},
      {R"(1:\x)", "file:///1:/x"},
      {R"(D:\Notes#1\a?b.tex)", "file:///d:/Notes%231/a%3Fb.tex"},
      {R"(C:\100%\a.tex)", "file:///c:/100%25/a.tex"},
      {"/home/u/100%20/a b.tex", "file:///home/u/100%2520/a%20b.tex"},
      {R"(\\server\share\doc)", "file:////server/share/doc"},
      {"/home/user/doc", "file:///home/user/doc"},
      {"/home/\xc3\xbc/\xc3\xa9.tex", "file:///home/\xc3\xbc/\xc3\xa9.tex"},
      {"relative/dir", "file:///relative/dir"},
      {"", "file:///"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(path_to_file_uri(c.path), c.uri);
  }
}

}  // namespace
}  // namespace lumeno::lsp
