// SPDX-License-Identifier: MIT
// The Micro QR Code encoder (ISO/IEC 18004): versions M1 to M4, 11 to 17 modules a side, one
// finder pattern, timing along the top row and the left column, one Reed-Solomon block, four
// mask patterns and 15 bits of format information. The symbol it makes is a Symbol of kind
// SymbolKind::kMicroQr (version 1 ... 4 for M1 ... M4).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "coding/finite_field.h"
#include "encoder/masks.h"
#include "encoder/qr_code.h"
#include "encoder/segmentation.h"

namespace pelorim {

inline constexpr int kMicroMaskCount = 4;

// Makes a Micro QR Code of data in field (the GF(256) of QRCode::Field()).
// version: 1 ... 4 for M1 ... M4; 0 or above 4 the smallest that holds the data; negative no
// symbol. level: kNoLevel the highest level of the symbol that still holds the data (M1 has
// error detection only and always gets kNoLevel); kLevelL ... kLevelQ that level, which the
// symbol must have (M2 and M3 L and M; M4 L, M and Q), else the failure kNoSuchLevel; with an
// automatic version, the smallest version that has the level and holds the data (never M1).
// mask: 0 ... 3 that pattern; kMaskEvaluate the pattern of the highest edge score (ISO/IEC
// 18004, 7.8.3.2), the lower pattern on a tie; anything else pattern 0. text as for
// QRCode::EncodeSymbol: segments as QR's, with the modes and count widths of the version. Data
// with characters the version asked for cannot take (M1 digits only, M2 no bytes and no Kanji)
// gives the failure kNoSuchMode. Throws std::invalid_argument as QRCode::EncodeSymbol does for
// text.
EncodeResult EncodeMicroSymbol(const FiniteField& field, std::span<const std::uint8_t> data,
                               int version, int level, int mask, InputText text);

namespace detail {

// The standard's tables of one Micro QR version (1 ... 4) at one level (kNoLevel for M1, else
// L, M or Q): ISO/IEC 18004, Tables 7 and 9.
struct MicroLayout {
  int size = 0;             // modules a side, 2 * version + 9
  int data_bits = 0;        // data capacity; M1 and M3 end in a 4-bit codeword
  int data_codewords = 0;   // with the 4-bit one
  int ec_codewords = 0;     // one block
  int terminator_bits = 0;  // 3, 5, 7, 9
  int symbol_number = 0;    // of the format information, 0 ... 7
  bool half_last_codeword = false;
};

// The layout of version at level, or std::nullopt-like: size 0 when the version lacks the level.
MicroLayout MicroLayoutOf(int version, int level);

// Mode indicators (0 to 3 bits) and count widths of version 1 ... 4 (ISO/IEC 18004, Tables 2
// and 3); the modes a version lacks have width 0.
ModeTable MicroModeTable(int version);

// The 15-bit format word of a symbol number (0 ... 7) and pattern (0 ... 3): the 5 data bits, the
// BCH(15,5) remainder, XORed with the Micro QR mask 0x4445.
std::int32_t MicroFormatWord(int symbol_number, int pattern);

// Whether Micro QR pattern (0 ... 3) inverts the module in row i, column j: the conditions of QR
// patterns 1, 4, 6 and 7 (ISO/IEC 18004, Table 10).
constexpr bool MicroMaskCondition(int pattern, int i, int j) {
  constexpr int kQrPatternOf[] = {1, 4, 6, 7};
  return MaskCondition(kQrPatternOf[pattern & 3], i, j);
}

// The evaluation score of a masked symbol (size x size modules, row after row): SUM1 and SUM2
// the dark modules of the right column and of the bottom row, the timing modules left out; the
// smaller times 16 plus the larger. The highest wins.
int MicroMaskScore(std::span<const std::uint8_t> modules, int size);

}  // namespace detail

}  // namespace pelorim
