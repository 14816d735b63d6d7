// The decoder against the generator's encoder, on inputs that take many of
// the decoder's 4 KiB input and output buffers.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "asset_table/brotli_encode.h"
#include "assets/brotli_decode.h"

namespace lumeno::assets {
namespace {

std::string random_bytes(std::size_t size) {
  // The fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string bytes;
  for (std::size_t i = 0; i < size; ++i) bytes.push_back(static_cast<char>(byte(random)));
  return bytes;
}

std::string repetitive_text(std::size_t size) {
  std::string text;
  // The row number runs from 0 to 96 and starts over, which keeps the text highly compressible.
  // The last line may overshoot `size`; the resize cuts it.
  for (int i = 0; text.size() < size; ++i) text += "<div class=\"row-" + std::to_string(i % 97) + "\">entry</div>\n";
  text.resize(size);
  return text;
}

TEST(BrotliRoundTrip, DecompressesWhatTheGeneratorCompressed) {
  // With 4096-byte buffers, 300,000 bytes of output take 74 of them, and 50,000 random bytes need
  // more than 12 for input.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"empty", ""},
      {"one byte", "x"},
      {"exactly one buffer", repetitive_text(4096)},
      {"text far larger than its compressed form", repetitive_text(300'000)},
      // Incompressible: the compressed stream itself spans many input buffers.
      {"random bytes", random_bytes(50'000)},
  };
  for (const auto& [name, input] : cases) {
    SCOPED_TRACE(name);
    const auto compressed = asset_tools::brotli_compress(input, 5);
    ASSERT_TRUE(compressed) << compressed.error();
    const auto output = brotli_decompress(*compressed);
    ASSERT_TRUE(output);
    // A plain comparison keeps a failure from printing up to 300,000 bytes.
    EXPECT_TRUE(std::string(output->begin(), output->end()) == input);
  }
}

TEST(BrotliRoundTrip, RefusesWhatIsNoCompleteStream) {
  // Random bytes hardly shrink, so the stream is well over 8192 bytes long and the cuts below stay
  // inside it.
  const auto compressed = asset_tools::brotli_compress(random_bytes(20'000), 5);
  ASSERT_TRUE(compressed);
  // Even empty text compresses to a stream of some bytes, so no bytes at all is refused. The cut
  // at 8192 ends exactly after two full input buffers, with the stream still unfinished.
  const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> cases = {
      {"nothing", {}},
      {"cut short", {compressed->begin(), compressed->end() - 1}},
      {"cut short at a buffer's end", {compressed->begin(), compressed->begin() + 8192}},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(brotli_decompress(bytes));
  }
}

}  // namespace
}  // namespace lumeno::assets
