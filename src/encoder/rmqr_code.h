// SPDX-License-Identifier: MIT
// The rectangular Micro QR Code (rMQR, ISO/IEC 23941) encoder: bytes, size and level in; a
// finished symbol of one of the 32 sizes R7x43 ... R17x139 out, or no symbol when the data does
// not fit. Levels M and H; one fixed data mask.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "coding/finite_field.h"
#include "coding/reed_solomon.h"
#include "encoder/segment.h"

namespace pelorim {

// Sizes are numbered 1 ... 32 by height, then by width: 1 R7x43, 2 R7x59, ... 32 R17x139.
// kRmqrAutomatic asks for the smallest size that holds the data.
inline constexpr int kRmqrAutomatic = 0;
// The level that asks for the highest level (H, else M) that holds the data in the size.
inline constexpr int kRmqrBestLevel = 0;

// "R7x43" for size 1 ... "R17x139" for 32; "?" for another number.
std::string RmqrSizeName(int size);
// Modules of size 1 ... 32 across and down (0 for another number).
int RmqrWidth(int size);
int RmqrHeight(int size);

// A finished rMQR symbol. It cannot be changed once built.
class RmqrSymbol {
 public:
  RmqrSymbol() = default;
  // modules: width x height bytes of size, row after row from the top, x fastest, 0 light and 1
  // dark. Throws std::invalid_argument for a size outside 1 ... 32 or modules of another length.
  RmqrSymbol(int size, int level, int data_bits, int capacity_bits, std::vector<Segment> segments,
             std::vector<std::uint8_t> modules);

  int size() const { return size_; }    // 1 ... 32
  int level() const { return level_; }  // kLevelM or kLevelH
  int width() const { return width_; }
  int height() const { return height_; }
  int data_bits() const { return data_bits_; }          // the segments, without the terminator
  int capacity_bits() const { return capacity_bits_; }  // data codewords * 8
  const std::vector<Segment>& segments() const { return segments_; }

  bool IsDark(int x, int y) const {
    return modules_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                    static_cast<std::size_t>(x)] != 0;
  }
  std::span<const std::uint8_t> modules() const { return modules_; }

  friend bool operator==(const RmqrSymbol&, const RmqrSymbol&) = default;

 private:
  int size_ = 0;
  int level_ = 0;
  int width_ = 0;
  int height_ = 0;
  int data_bits_ = 0;
  int capacity_bits_ = 0;
  std::vector<Segment> segments_;
  std::vector<std::uint8_t> modules_;
};

// Why no symbol was made: the data does not fit the size and level asked for.
struct RmqrFailure {
  int requested_size = kRmqrAutomatic;  // 1 ... 32, or kRmqrAutomatic
  int level = kRmqrBestLevel;           // as asked
  int max_height = 17;
  // The smallest size (by the automatic choice's order) that holds the data at the level asked
  // for (at M for kRmqrBestLevel) within max_height, or 0 when none does.
  int smallest_fitting_size = 0;

  // One line in English, e.g. "does not fit rMQR R7x43 at level H (R9x59 would hold it)".
  std::string Describe() const;
};

using RmqrResult = std::variant<RmqrSymbol, RmqrFailure>;

class RmqrCode {
 public:
  // Builds the GF(256) field (polynomial 0x11D, generator 2) that every symbol uses.
  RmqrCode();

  // size: 1 ... 32 that size, kRmqrAutomatic the one of least area that holds the data (of two
  // with the same area the lower), among the sizes at most max_height (7 ... 17) modules high.
  // level: kLevelM or kLevelH, or kRmqrBestLevel for H when the data fits the size at H, else M
  // (the automatic size is then the smallest that holds the data at M). text as for QRCode.
  // Throws std::invalid_argument for a size, level or max_height out of range, and as QRCode
  // for text.
  RmqrResult EncodeSymbol(std::span<const std::uint8_t> data, int size, int level,
                          InputText text = {}, int max_height = 17);

 private:
  FiniteField field_;
  ReedSolomon coder_;
};

}  // namespace pelorim
