/*
 * Compresses one complete input in a single Brotli call, using a buffer sized beforehand for the
 * worst case.
 */
#include "asset_table/brotli_encode.h"

#include <brotli/encode.h>

#include <algorithm>

namespace lumeno::asset_tools {

std::expected<std::vector<std::uint8_t>, std::string> brotli_compress(std::string_view bytes,
                                                                      int quality) {
  std::size_t size = BrotliEncoderMaxCompressedSize(bytes.size());
  if (size == 0) {
    // No bound can be given for an input this large.
    return std::unexpected("Brotli cannot compress " + std::to_string(bytes.size()) + " bytes at once");
  }
  std::vector<std::uint8_t> compressed(std::max<std::size_t>(size, 16));
  // This variable is both input and output: the encoder reads the buffer's capacity from it and
  // stores the compressed length in it.
  size = compressed.size();
  if (!BrotliEncoderCompress(quality, kBrotliWindowBits, BROTLI_MODE_GENERIC, bytes.size(),
                             reinterpret_cast<const std::uint8_t*>(bytes.data()), &size,
                             compressed.data())) {
    return std::unexpected(std::string("Brotli compression failed"));
  }
  // Drops the unused tail, since callers take the vector's size as the compressed length.
  compressed.resize(size);
  return compressed;
}

}  // namespace lumeno::asset_tools
