// SPDX-License-Identifier: MIT
// The data bit stream of a QR Code symbol: segments (mode indicator, character count, packed
// characters) and the 4-bit terminator, one bit per entry. Internal to the encoder; exposed for
// tests.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

#include "encoder/segment.h"
#include "encoder/segmentation.h"

namespace pelorim::detail {

// Entries of a bit stream: enough for every version 40 symbol (3706 codewords = 29648 bits).
inline constexpr int kBitStreamSize = 32768;

// Thrown when writing would pass the last entry of the stream. Nothing outside the stream is
// written; the entries already written stay.
class BitStreamOverflow : public std::out_of_range {
 public:
  BitStreamOverflow() : std::out_of_range("bit stream overflow: more than 32768 bits") {}
};

// Thrown by WriteSegments when the data needs a mode its table lacks.
class UnavailableMode : public std::invalid_argument {
 public:
  UnavailableMode() : std::invalid_argument("the data needs a mode the symbol does not have") {}
};

// Value of a byte in the alphanumeric set: "0"-"9" 0-9, "A"-"Z" 10-35, space 36, then
// "$%*+-./:" 37-44; every other byte 0.
int AlphanumericValue(std::uint8_t byte);

// The segments come from ChooseModes (segmentation.h) for the count-width band of version
// (1-9, 10-26, 27-40): the cheapest path per (position, mode) entry, the lower mode winning ties.
// Lengths are in bits and include the 4 terminator bits. Every form throws std::out_of_range for
// a version outside 1 ... 40.

// The length of the stream of data, without writing it. With stop_above positive the
// segmentation may stop as soon as the length is known to exceed stop_above, and then returns a
// value above stop_above (not the length): enough to learn that the data does not fit.
int MeasureData(std::span<const std::uint8_t> data, int version, InputText text,
                int stop_above = 0);

// Writes the stream of data into stream[0 ... result-1] and returns its length, which equals
// MeasureData's for the same data, band and text; when segments is not null it receives the
// segments written. Entries from the result on are not touched. A stream longer than stream (or
// than kBitStreamSize) throws BitStreamOverflow.
int WriteData(std::span<std::uint8_t> stream, std::span<const std::uint8_t> data, int version,
              InputText text, std::vector<Segment>* segments = nullptr);

// The segments alone (no terminator) with the headers of table, for any kind of symbol: as
// MeasureData and WriteData, without their version check and terminator. Empty data gives 0.
// MeasureSegments returns at least kUnavailableModeBits when the data needs a mode the table
// lacks, where WriteSegments throws UnavailableMode.
int MeasureSegments(std::span<const std::uint8_t> data, const ModeTable& table, InputText text,
                    int stop_above = 0);
int WriteSegments(std::span<std::uint8_t> stream, std::span<const std::uint8_t> data,
                  const ModeTable& table, InputText text, std::vector<Segment>* segments = nullptr);

}  // namespace pelorim::detail
