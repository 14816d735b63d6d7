/*
 * Computes keyed SipHash with selectable round counts and a 64-bit or 128-bit result. The
 * four-word state is seeded from the key, absorbs the message in 8-byte blocks, and is then
 * finalised by changing v2 and running more rounds. Both widths share the absorbing phase and
 * differ in their constants and in how many halves are folded out.
 */
#include "assets/siphash.h"

#include <bit>
#include <cstddef>

namespace lumeno::assets {
namespace {

struct SipState {
  std::uint64_t v0;
  std::uint64_t v1;
  std::uint64_t v2;
  std::uint64_t v3;

  // Unsigned additions wrap modulo 2^64, as the algorithm needs. The statement order is fixed,
  // because later lines read words that earlier ones changed.
  void rounds(int count) {
    for (int i = 0; i < count; ++i) {
      v0 += v1;
      v1 = std::rotl(v1, 13);
      v1 ^= v0;
      v0 = std::rotl(v0, 32);
      v2 += v3;
      v3 = std::rotl(v3, 16);
      v3 ^= v2;
      v0 += v3;
      v3 = std::rotl(v3, 21);
      v3 ^= v0;
      v2 += v1;
      v1 = std::rotl(v1, 17);
      v1 ^= v2;
      v2 = std::rotl(v2, 32);
    }
  }

  void absorb(std::uint64_t block, int compression_rounds) {
    v3 ^= block;
    rounds(compression_rounds);
    v0 ^= block;
  }

  std::uint64_t folded() const { return v0 ^ v1 ^ v2 ^ v3; }
};

// Little-endian whatever the machine, as SipHash defines its blocks.
std::uint64_t load_le(const char* bytes, std::size_t count) {
  // A count above 8 would shift by 64 or more, which is undefined. Bytes 01 02 give 0x0201; no
  // bytes give 0.
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    value |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
  }
  return value;
}

// Initialises with the key and absorbs the whole message including the last
// block, which carries the length's low byte in its top byte.
SipState absorb_message(int compression_rounds, std::uint64_t k0, std::uint64_t k1,
                        bool wide_output, std::string_view bytes) {
  SipState state{k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL,
                 k0 ^ 0x6c7967656e657261ULL, k1 ^ 0x7465646279746573ULL};
  if (wide_output) state.v1 ^= 0xee;
  // Rounds down to whole blocks: 19 bytes give 16, leaving 3 for the last block.
  const std::size_t whole = bytes.size() / 8 * 8;
  for (std::size_t at = 0; at < whole; at += 8) {
    state.absorb(load_le(bytes.data() + at, 8), compression_rounds);
  }
  // At most 7 bytes remain, so the top byte is free for the length.
  const std::uint64_t last = load_le(bytes.data() + whole, bytes.size() - whole) |
                             static_cast<std::uint64_t>(bytes.size() & 0xff) << 56;
  state.absorb(last, compression_rounds);
  return state;
}

}  // namespace

std::uint64_t siphash64(int compression_rounds, int finalization_rounds, std::uint64_t k0,
                        std::uint64_t k1, std::string_view bytes) {
  SipState state = absorb_message(compression_rounds, k0, k1, false, bytes);
  state.v2 ^= 0xff;
  state.rounds(finalization_rounds);
  return state.folded();
}

Hash128 siphash128(int compression_rounds, int finalization_rounds, std::uint64_t k0,
                   std::uint64_t k1, std::string_view bytes) {
  SipState state = absorb_message(compression_rounds, k0, k1, true, bytes);
  state.v2 ^= 0xee;
  state.rounds(finalization_rounds);
  const std::uint64_t h1 = state.folded();
  // The second half continues from the finalised state, so h1 must be folded before this line.
  state.v1 ^= 0xdd;
  state.rounds(finalization_rounds);
  return {h1, state.folded()};
}

Hash128 siphash13_128(std::uint64_t k0, std::uint64_t k1, std::string_view bytes) {
  return siphash128(1, 3, k0, k1, bytes);
}

}  // namespace lumeno::assets
