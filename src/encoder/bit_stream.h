// The data bit stream of a QR Code symbol: segments (mode indicator, character count, packed
// characters) and the 4-bit terminator, one bit per entry.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

#include "encoder/segment.h"

namespace pelorim {

// Entries of a bit stream: enough for every version 40 symbol (3706 codewords = 29648 bits).
inline constexpr int kBitStreamSize = 32768;

// Thrown when writing would pass the last entry of the stream. Nothing outside the stream is
// written; the entries already written stay.
class BitStreamOverflow : public std::out_of_range {
 public:
  BitStreamOverflow() : std::out_of_range("bit stream overflow: more than 32768 bits") {}
};

// Value of a byte in the alphanumeric set: "0"-"9" 0-9, "A"-"Z" 10-35, space 36, then
// "$%*+-./:" 37-44; every other byte 0.
int AlphanumericValue(std::uint8_t byte);

// Segments data[0 ... data_length-1] by the exact shortest path for the count-width band of
// version (1-9, 10-26, 27-40) and returns the stream length in bits, terminator included.
// measure_only: only the length, stream untouched (except for empty input, which always writes its
// 4 terminator bits). Otherwise writes the stream into stream[0 ... result-1]; when segments is not
// null it receives the segments written. stream must have kBitStreamSize entries (or at least
// 4 for measuring); a longer stream throws BitStreamOverflow.
// Throws std::out_of_range when data_length exceeds data.size() or version is outside 1 ... 40.
// When stop_above is positive, measuring may stop as soon as the length is known to exceed it and
// then returns a value above stop_above (not the exact length).
int EncodeData(std::span<std::uint8_t> stream, std::span<const std::uint8_t> data, int data_length,
               int version, bool measure_only, KanjiMode kanji,
               std::vector<Segment>* segments = nullptr, int stop_above = 0);

}  // namespace pelorim
