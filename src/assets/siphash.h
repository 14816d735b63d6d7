#pragma once

#include <cstdint>
#include <string_view>

namespace lumeno::assets {

// A 128-bit SipHash result: `h1` is the half the finalisation produces first.
struct Hash128 {
  std::uint64_t h1;
  std::uint64_t h2;

  friend bool operator==(const Hash128&, const Hash128&) = default;
};

// SipHash with `compression_rounds` rounds per message block and
// `finalization_rounds` rounds per output half, keyed with (k0, k1), over the
// bytes as they are (no length prefix, no terminator). The round counts are
// parameters so the one implementation can be checked against the published
// SipHash-2-4 vectors as well as the SipHash-1-3 ones.
std::uint64_t siphash64(int compression_rounds, int finalization_rounds, std::uint64_t k0,
                        std::uint64_t k1, std::string_view bytes);
Hash128 siphash128(int compression_rounds, int finalization_rounds, std::uint64_t k0,
                   std::uint64_t k1, std::string_view bytes);

// SipHash-1-3 with 128-bit output: the hash of the asset table's keys.
Hash128 siphash13_128(std::uint64_t k0, std::uint64_t k1, std::string_view bytes);

}  // namespace lumeno::assets
