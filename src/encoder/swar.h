// Eight module bytes at a time: unaligned 64-bit loads and stores of byte arrays, for the hot
// loops of masking, assembly and picture output. Internal to the encoder and the renderer.
#pragma once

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

}  // namespace pelorim::detail
