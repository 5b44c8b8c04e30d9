// SPDX-License-Identifier: MIT
// The QR Code encoder: bytes, version, error-correction level and mask in; a finished symbol out,
// or no symbol when the data does not fit. Its picture is drawn by render/symbol_picture.h.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "coding/finite_field.h"
#include "coding/reed_solomon.h"
#include "encoder/segment.h"
#include "encoder/symbol_kind.h"

namespace pelorim {

// Error-correction levels as the encoder numbers them: 1 L, 2 M, 3 Q, 4 H.
inline constexpr int kLevelL = 1;
inline constexpr int kLevelM = 2;
inline constexpr int kLevelQ = 3;
inline constexpr int kLevelH = 4;
// The level of a symbol with error detection only (Micro QR Code M1), and the level asked for
// when a Micro QR Code or rMQR symbol should get the highest level that still holds the data.
inline constexpr int kNoLevel = 0;

// The mask value that asks for the pattern of the lowest penalty (encoder/penalty.h): every
// pattern is scored on its finished symbol and the lowest kept, the lower pattern on a tie. Any
// other value outside 0 ... 7 means pattern 0.
inline constexpr int kMaskEvaluate = 256;

// No ECI designator; the largest ECI assignment number.
inline constexpr int kNoEci = -1;
inline constexpr int kMaxEci = 999999;

// The Structured Append header of one symbol of a sequence read as one message (ISO/IEC 18004,
// 8): its position, the number of symbols and the parity of the whole message
// (StructuredAppendParity, encoder/structured_append.h), the same in every symbol.
struct StructuredAppendHeader {
  int index = 0;            // 0 ... count-1
  int count = 0;            // 2 ... 16
  std::uint8_t parity = 0;  // every byte of the message XORed

  friend bool operator==(const StructuredAppendHeader&, const StructuredAppendHeader&) = default;
};

// "L", "M", "Q" or "H" for 1 ... 4; '?' for any other value.
char LevelLetter(int level);

// A finished symbol: what it holds and its modules. It cannot be changed once built.
class Symbol {
 public:
  // An empty symbol (version 0, size 0, no modules), so that a symbol can be declared before one
  // is assigned to it.
  Symbol() = default;
  // modules: size x size bytes, row after row from the top, x fastest, 0 light and 1 dark, where
  // size is 4 * version + 17. Throws std::invalid_argument when version is outside 1 ... 40 or
  // modules has another length.
  Symbol(int version, int level, int mask, int data_bits, int capacity_bits,
         std::vector<Segment> segments, std::vector<std::uint8_t> modules);
  // A symbol of any kind: modules are width x height bytes as above, the size
  // SymbolGridSize(kind, version) gives. Throws std::invalid_argument when version is outside
  // 1 ... VersionCount(kind) or modules has another length.
  Symbol(SymbolKind kind, int version, int level, int mask, int data_bits, int capacity_bits,
         std::vector<Segment> segments, std::vector<std::uint8_t> modules);

  SymbolKind kind() const { return kind_; }
  int version() const { return version_; }  // 1 ... VersionCount(kind()): 1 ... 40 for QR
  int level() const { return level_; }      // 1 ... 4, or kNoLevel for M1
  int mask() const { return mask_; }        // the pattern applied: 0 ... 7 QR, 0 ... 3 Micro QR
  // Modules per side of a square symbol (QR: 4 * version + 17; Micro QR: 2 * version + 9); for
  // rMQR the width. Code that draws any kind uses width() and height().
  int size() const { return width_; }
  int width() const { return width_; }                  // modules per row
  int height() const { return height_; }                // rows
  int data_bits() const { return data_bits_; }          // the segments, without the terminator
  int capacity_bits() const { return capacity_bits_; }  // data codewords * 8
  const std::vector<Segment>& segments() const { return segments_; }

  // x in 0 ... width-1, y in 0 ... height-1.
  bool IsDark(int x, int y) const {
    return modules_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                    static_cast<std::size_t>(x)] != 0;
  }
  // The width x height modules, row after row from the top, x fastest: 0 light, 1 dark.
  std::span<const std::uint8_t> modules() const { return modules_; }

  friend bool operator==(const Symbol&, const Symbol&) = default;

 private:
  SymbolKind kind_ = SymbolKind::kQr;
  int version_ = 0;
  int level_ = 0;
  int mask_ = 0;
  int width_ = 0;
  int height_ = 0;
  int data_bits_ = 0;
  int capacity_bits_ = 0;
  std::vector<Segment> segments_;
  std::vector<std::uint8_t> modules_;
};

// Why no symbol was made. The one outcome is "does not fit"; it says what would help.
struct EncodeFailure {
  enum class Reason : std::uint8_t {
    kNegativeVersion,  // a negative version asks for no symbol
    kDoesNotFit,       // the data does not fit the given version, or any version
    // Micro QR Code and rMQR: the symbol asked for has no such level (M1 none, M2 and M3 L and
    // M, M4 L, M and Q)
    kNoSuchLevel,
    // Micro QR Code: the data has characters no mode of the version asked for takes (M1 digits
    // only; M2 digits and the alphanumeric characters)
    kNoSuchMode,
  };
  Reason reason = Reason::kDoesNotFit;
  int requested_version = 0;  // as given: 1 ... 40, or 0 for automatic
  int level = 0;              // 1 ... 4, after replacing an out-of-range level by M
  // Smallest version that holds the data at this level, or 0 when none does.
  int smallest_fitting_version = 0;
  // The kind of symbol asked for; the versions above are of this kind. For Micro QR Code and
  // rMQR, level is kNoLevel when the highest level that holds the data was asked for.
  SymbolKind kind = SymbolKind::kQr;
  // rMQR with an automatic size: the greatest height allowed (17, every size, or less).
  int max_height = 17;

  // One line in English, e.g. "does not fit version 5 at level H (version 9 would hold it)",
  // "does not fit M2 at level M (M3 would hold it)".
  std::string Describe() const;
};

using EncodeResult = std::variant<Symbol, EncodeFailure>;

namespace detail {
struct EncodeBuffers;  // encode_buffers.h
}  // namespace detail

class QRCode {
 public:
  // Builds the GF(256) field (polynomial 0x11D, generator 2) that every symbol uses.
  QRCode();
  ~QRCode();
  // A copy has buffers of its own; there is no cheaper move, so that every encoder has buffers.
  QRCode(const QRCode& other);
  QRCode& operator=(const QRCode& other);

  // version: 1 ... 40 that version; 0 or above 40 the smallest that fits; negative no symbol.
  // level: 1 ... 4 for L, M, Q, H; anything else means M. mask: 0 ... 7 that pattern; kMaskEvaluate
  // the pattern of the lowest penalty; anything else pattern 0. text: whether the bytes are Shift
  // JIS text, or where the characters of text in another code page start (segment.h); every
  // segment starts a character. Throws std::invalid_argument when text.character_starts is
  // neither empty nor one entry per byte of data, or comes with Kanji mode.
  EncodeResult EncodeSymbol(std::span<const std::uint8_t> data, int version, int level, int mask,
                            InputText text);
  // The same with an ECI designator of assignment number eci (0 ... kMaxEci; kNoEci none) before
  // the segments: it counts in the version choice and in data_bits, and is not listed in
  // segments. Throws std::invalid_argument for eci above kMaxEci.
  EncodeResult EncodeSymbol(std::span<const std::uint8_t> data, int version, int level, int mask,
                            InputText text, int eci);
  // The same as one symbol of a Structured Append sequence: the header sequence comes first, then
  // the ECI designator (eci may be kNoEci), then the segments of data, this symbol's share of the
  // message; the header counts in the version choice and in data_bits. encoder/structured_append.h
  // splits a message. Throws std::invalid_argument for a count outside 2 ... 16 or an index
  // outside 0 ... count-1.
  EncodeResult EncodeSymbol(std::span<const std::uint8_t> data, int version, int level, int mask,
                            InputText text, int eci, const StructuredAppendHeader& sequence);

  // A Micro QR Code as EncodeMicroSymbol (encoder/micro_qr.h) makes it, with this encoder's
  // field and Reed-Solomon coder, kept from call to call.
  EncodeResult EncodeMicroSymbol(std::span<const std::uint8_t> data, int version, int level,
                                 int mask, InputText text);

  // An rMQR symbol as EncodeRmqrSymbol (encoder/rmqr.h) makes it, with this encoder's field and
  // Reed-Solomon coder, kept from call to call. max_height: 7 ... 17.
  EncodeResult EncodeRmqrSymbol(std::span<const std::uint8_t> data, int version, int level,
                                InputText text, int max_height = 17);

  const FiniteField& Field() const { return field_; }

 private:
  FiniteField field_;
  ReedSolomon coder_;
  // The working buffers, reused from call to call.
  std::unique_ptr<detail::EncodeBuffers> buffers_;
};

}  // namespace pelorim
