// SPDX-License-Identifier: MIT
// Eight bytes at a time in one 64-bit word, for the loops over module and pixel bytes (each 0 or
// 1) and over bit streams kept one bit per byte.
//
// A word holds the eight bytes in memory order: byte i of memory is bits 8i ... 8i+7 of the word,
// whatever the machine's byte order (Load8 and Store8 keep to that), so "byte i" below is both the
// i-th byte in memory and the i-th byte counting from the least significant end of the word.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace pelorim::bits {

// 0x01 in every byte.
inline constexpr std::uint64_t kLowBitOfEachByte = 0x0101010101010101ULL;

namespace internal {
constexpr std::uint64_t ReverseBytes(std::uint64_t word) {
  std::uint64_t reversed = 0;
  for (int i = 0; i < 8; ++i) {
    reversed = (reversed << 8) | (word & 0xFF);
    word >>= 8;
  }
  return reversed;
}
}  // namespace internal

// The eight bytes at bytes[0 ... 7] as a word (byte i at bits 8i ... 8i+7); no alignment needed.
inline std::uint64_t Load8(const std::uint8_t* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = internal::ReverseBytes(word);
  return word;
}

// Writes word's eight bytes to bytes[0 ... 7], byte i of the word to bytes[i].
inline void Store8(std::uint8_t* bytes, std::uint64_t word) {
  if constexpr (std::endian::native == std::endian::big) word = internal::ReverseBytes(word);
  std::memcpy(bytes, &word, sizeof word);
}

// The word whose eight bytes are all value. Eight bytes equal value exactly when their Load8 is
// EachByte(value); they all have the bits of mask clear exactly when their Load8 AND
// EachByte(mask) is 0.
constexpr std::uint64_t EachByte(std::uint8_t value) {
  return kLowBitOfEachByte * value;
}
static_assert(EachByte(0) == 0);
static_assert(EachByte(0x03) == 0x0303030303030303ULL);
static_assert(EachByte(0xFF) == ~std::uint64_t{0});
static_assert((0x0004080C10141800ULL & EachByte(0x03)) == 0);  // multiples of 4 only

// The word whose first count bytes (0 ... 8; fewer is 0, more is 8) are 0xFF and the others 0:
// a mask that keeps the first count bytes of a word.
constexpr std::uint64_t LeadingBytes(int count) {
  if (count <= 0) return 0;
  if (count >= 8) return ~std::uint64_t{0};
  return ~std::uint64_t{0} >> (64 - 8 * count);
}
static_assert(LeadingBytes(0) == 0);
static_assert(LeadingBytes(3) == 0x0000000000FFFFFFULL);
static_assert(LeadingBytes(8) == ~std::uint64_t{0});

// Each nonzero byte of word to 1, each zero byte stays 0. Per byte b: (b & 0x7F) + 0x7F reaches
// the high bit exactly when the low seven bits are not all 0, and never carries into the next
// byte; OR b adds the case b = 0x80. The high bit, shifted down to bit 0, is the answer.
constexpr std::uint64_t NonZeroBytesToOne(std::uint64_t word) {
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
  return ((((word & kLow7) + kLow7) | word) >> 7) & kLowBitOfEachByte;
}
static_assert(NonZeroBytesToOne(0x80FF7F0102000000ULL) == 0x0101010101000000ULL);
static_assert(NonZeroBytesToOne(0) == 0);

// The multiplier of the two tricks below: one bit in each byte, at bits 0, 9, 18, ... 63 (bit 9j
// for j = 0 ... 7). Multiplying by it adds eight copies of the other factor, copy j shifted up by
// 9j; a set bit at position p of the factor gives bit p + 9j. In both uses below no two of these
// bits fall on the same position, so nothing carries and each result bit is one input bit.
inline constexpr std::uint64_t kNineApart = 0x8040201008040201ULL;

// The eight bytes of word (each 0 or 1) as the bits of one byte, byte 0 the most significant bit.
// Byte i holds its bit at 8i, and copy j puts it at 8i + 9j = 8(i + j) + j; that falls in the top
// byte (56 ... 63) only for j = 7 - i, at bit 63 - i; every other copy lands below bit 56 or
// beyond bit 63, where it is dropped.
constexpr std::uint8_t PackBitsMsbFirst(std::uint64_t word) {
  return static_cast<std::uint8_t>((word * kNineApart) >> 56);
}
static_assert(PackBitsMsbFirst(0x0000000000000001ULL) == 0x80);
static_assert(PackBitsMsbFirst(0x0100000000000001ULL) == 0x81);
static_assert(PackBitsMsbFirst(0x0100010000010001ULL) == 0xA5);

// The eight bits of byte as the eight bytes of a word (each 0 or 1), the most significant bit in
// byte 0: the inverse of PackBitsMsbFirst. Copy j puts bit k of byte at 9j + k; shifted down by 7,
// that is bit 0 of byte i (position 8i) exactly when j = i and k = 7 - i, and the mask keeps only
// bit 0 of each byte.
constexpr std::uint64_t SpreadBitsMsbFirst(std::uint8_t byte) {
  return ((byte * kNineApart) >> 7) & kLowBitOfEachByte;
}
static_assert(SpreadBitsMsbFirst(0x80) == 0x0000000000000001ULL);
static_assert(SpreadBitsMsbFirst(0x01) == 0x0100000000000000ULL);
static_assert(SpreadBitsMsbFirst(0xA5) == 0x0100010000010001ULL);
static_assert([] {
  for (int value = 0; value < 256; ++value) {
    const auto byte = static_cast<std::uint8_t>(value);
    if (PackBitsMsbFirst(SpreadBitsMsbFirst(byte)) != byte) return false;
  }
  return true;
}());

// Bit 0 of each of the eight bytes of word as the bits of one byte, byte i at bit i (the least
// significant bit first, as a row of modules read left to right). The other bits of the bytes are
// ignored. The multiplier has bit 7j set for j = 0 ... 7 and moves bit 8i to 8i + 7j; that falls
// on bit 56 + i exactly when j = 7 - i, and no two of the partial products meet in the top byte.
constexpr std::uint8_t PackLowBitsLsbFirst(std::uint64_t word) {
  return static_cast<std::uint8_t>(((word & kLowBitOfEachByte) * 0x0102040810204080ULL) >> 56);
}
static_assert(PackLowBitsLsbFirst(0x0000000000000001ULL) == 0x01);
static_assert(PackLowBitsLsbFirst(0x0100000000000000ULL) == 0x80);
static_assert(PackLowBitsLsbFirst(0xFFFEFFFEFFFEFFFFULL) == 0xAB);  // bit 0 of each byte only
static_assert([] {
  for (int value = 0; value < 256; ++value) {
    const auto byte = static_cast<std::uint8_t>(value);
    std::uint64_t spread = 0;
    for (int i = 0; i < 8; ++i)
      spread |= static_cast<std::uint64_t>((byte >> i) & 1) << (8 * i);
    if (PackLowBitsLsbFirst(spread) != byte) return false;
  }
  return true;
}());

}  // namespace pelorim::bits
