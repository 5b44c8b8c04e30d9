// Eight module bytes at a time: unaligned 64-bit loads and stores of byte arrays, for the hot
// loops of masking, assembly and picture output. Internal to the encoder and the renderer.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace pelorim::detail {

inline constexpr std::uint64_t kLowBitOfEachByte = 0x0101010101010101ULL;

inline std::uint64_t Load8(const std::uint8_t* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

inline void Store8(std::uint8_t* bytes, std::uint64_t word) {
  std::memcpy(bytes, &word, sizeof word);
}

// The word whose first count bytes in memory (0 ... 8) are 0xFF and the others 0.
constexpr std::uint64_t LeadingBytes(int count) {
  if (count <= 0) return 0;
  if (count >= 8) return ~std::uint64_t{0};
  if constexpr (std::endian::native == std::endian::big) {
    return ~std::uint64_t{0} << (64 - 8 * count);
  } else {
    return ~std::uint64_t{0} >> (64 - 8 * count);
  }
}

}  // namespace pelorim::detail
