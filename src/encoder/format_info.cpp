// SPDX-License-Identifier: MIT
#include "encoder/format_info.h"

#include <stdexcept>

#include "encoder/tables.h"

namespace pelorim::detail {
namespace {

// Generator of the (18, 6) BCH code of the version information:
// x^12 + x^11 + x^10 + x^9 + x^8 + x^5 + x^2 + 1 (ISO/IEC 18004, Annex D).
constexpr std::int32_t kVersionPoly = 0x1F25;
constexpr std::int32_t kVersionTopBit = 0x1000;
// Generator of the (15, 5) BCH code of the format information:
// x^10 + x^8 + x^5 + x^4 + x^2 + x + 1 (ISO/IEC 18004, Annex C).
constexpr std::int32_t kFormatPoly = 0x537;
constexpr std::int32_t kFormatTopBit = 0x400;
// XOR mask of the format information, so that no format word is all zero (ISO/IEC 18004, 7.9.1).
constexpr std::int32_t kFormatMask = 0x5412;

void CheckVersion(int version) {
  if (version < kMinVersion || version > kMaxVersion) {
    throw std::invalid_argument("format or version information: version outside 1 ... 40");
  }
}

std::uint8_t* MatrixFor(std::span<std::uint8_t> matrix, int version) {
  CheckVersion(version);
  const auto stride = static_cast<std::size_t>(MatrixStride(version));
  if (matrix.size() < stride * stride) {
    throw std::invalid_argument("format or version information: module matrix too small");
  }
  return matrix.data();
}

constexpr ModulePosition At(int x, int y) {
  return {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y)};
}

constexpr FormatPositions MakeFormatPositions(int version) {
  const int n = SymbolSize(version);
  FormatPositions at;
  for (int i = 0; i < kFormatBits; ++i) {
    const auto k = static_cast<std::size_t>(i);
    // First copy around the upper-left finder, stepping over the timing modules (8, 6) and
    // (6, 8): down column 8 from the top, then along row 8 to the left.
    if (i <= 5) at.first[k] = At(8, i);
    if (i == 6) at.first[k] = At(8, 7);
    if (i == 7) at.first[k] = At(8, 8);
    if (i == 8) at.first[k] = At(7, 8);
    if (i >= 9) at.first[k] = At(14 - i, 8);
    // Second copy: bits 0 ... 7 on row 8 beside the upper-right finder, bits 8 ... 14 in
    // column 8 beside the lower-left finder, below the always-dark module (8, n-8).
    at.second[k] = i <= 7 ? At(n - 1 - i, 8) : At(8, n - 15 + i);
  }
  return at;
}

constexpr VersionPositions MakeVersionPositions(int version) {
  const int n = SymbolSize(version);
  VersionPositions at;
  // Bit 3j + k goes to (j, n-11+k) above the lower-left finder and to (n-11+k, j) left of the
  // upper-right one.
  for (int j = 0; j < 6; ++j) {
    for (int k = 0; k < 3; ++k) {
      const auto i = static_cast<std::size_t>(3 * j + k);
      at.lower_left[i] = At(j, n - 11 + k);
      at.upper_right[i] = At(n - 11 + k, j);
    }
  }
  return at;
}

// The tables of every version, [version - 1].
template <class Positions>
constexpr std::array<Positions, kMaxVersion> EveryVersion(Positions (*make)(int)) {
  std::array<Positions, kMaxVersion> table{};
  for (int version = kMinVersion; version <= kMaxVersion; ++version)
    table[static_cast<std::size_t>(version - 1)] = make(version);
  return table;
}

constexpr std::array<FormatPositions, kMaxVersion> kFormatPositions =
    EveryVersion(MakeFormatPositions);
constexpr std::array<VersionPositions, kMaxVersion> kVersionPositions =
    EveryVersion(MakeVersionPositions);

std::uint8_t Bit(std::int32_t word, int k) {
  return static_cast<std::uint8_t>((word >> k) & 1);
}

}  // namespace

std::int32_t PolyShiftMod(std::int32_t value, std::int32_t poly, std::int32_t top_bit,
                          std::int32_t count) {
  for (std::int32_t i = 0; i < count; ++i) {
    value *= 2;
    if ((value & top_bit) != 0) value = (value ^ poly) & (top_bit - 1);
  }
  return value;
}

std::int32_t VersionWord(int version) {
  return version * 4096 | PolyShiftMod(version, kVersionPoly, kVersionTopBit, 12);
}

std::int32_t FormatWord(int level, int pattern) {
  // Level indicators: L 01, M 00, Q 11, H 10 (ISO/IEC 18004, Table 12).
  const std::int32_t indicator = (level - 1) ^ 1;
  const std::int32_t data = indicator * 8 | pattern;
  return (data * 1024 | PolyShiftMod(data, kFormatPoly, kFormatTopBit, 10)) ^ kFormatMask;
}

const FormatPositions& FormatInformationPositions(int version) {
  CheckVersion(version);
  return kFormatPositions[static_cast<std::size_t>(version - 1)];
}

const VersionPositions& VersionInformationPositions(int version) {
  CheckVersion(version);
  return kVersionPositions[static_cast<std::size_t>(version - 1)];
}

void WriteVersionInformation(std::span<std::uint8_t> matrix, int version) {
  std::uint8_t* const cells = MatrixFor(matrix, version);
  if (version < kFirstVersionWithVersionInformation) return;
  const int stride = MatrixStride(version);
  auto at = [&](ModulePosition p) -> std::uint8_t& {
    return cells[static_cast<std::size_t>(p.y) * stride + p.x];
  };
  const std::int32_t word = VersionWord(version);
  const VersionPositions& positions = VersionInformationPositions(version);
  for (int i = 0; i < kVersionBits; ++i) {
    const auto k = static_cast<std::size_t>(i);
    at(positions.lower_left[k]) = Bit(word, i);
    at(positions.upper_right[k]) = Bit(word, i);
  }
}

void WriteFormatInformation(std::span<std::uint8_t> matrix, int version, int level, int pattern) {
  std::uint8_t* const cells = MatrixFor(matrix, version);
  const int stride = MatrixStride(version);
  auto at = [&](ModulePosition p) -> std::uint8_t& {
    return cells[static_cast<std::size_t>(p.y) * stride + p.x];
  };
  const std::int32_t word = FormatWord(level, pattern);
  const FormatPositions& positions = FormatInformationPositions(version);
  for (int i = 0; i < kFormatBits; ++i) {
    const auto k = static_cast<std::size_t>(i);
    at(positions.first[k]) = Bit(word, i);
    at(positions.second[k]) = Bit(word, i);
  }
}

}  // namespace pelorim::detail
