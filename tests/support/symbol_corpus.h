// SPDX-License-Identifier: MIT
// A fixed list of symbols kept as recorded matrices (tests/data/symbol_corpus.txt): each line names
// the arguments that built the symbol and the symbol's modules, so any change to the encoder that
// moves one module shows up as a failing line.
//
// A line is "version level mask kind seed length size modules": the first three are passed to
// EncodeSymbol as they stand (out-of-range values included), kind, seed and length give the input
// through CorpusInput, size is the symbol's side and modules its n x n modules, row after row from
// the top, x fastest, eight a byte with the first the most significant bit, in hexadecimal. Lines
// that start with '#' are comments.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace pelorim::test_support {

enum class CorpusKind : int {
  kNumeric = 0,       // digits
  kAlphanumeric = 1,  // the 45 characters of alphanumeric mode
  kBytes = 2,         // any byte value
  kChinese = 3,       // UTF-8 text of CJK ideographs (three bytes each)
  kMixed = 4,         // runs of digits, capitals and lower-case text in turn
};
inline constexpr int kCorpusKinds = 5;

// length bytes of the given kind, the same on every platform: only std::mt19937's raw output
// (which the standard fixes) is used, never a distribution.
inline std::vector<std::uint8_t> CorpusInput(CorpusKind kind, std::uint32_t seed,
                                             std::size_t length) {
  static const std::string kAlphanumeric = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
  static const std::string kDigits = "0123456789";
  static const std::string kUpper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  static const std::string kLower = "abcdefghijklmnopqrstuvwxyz,;!?";
  std::mt19937 random(seed);
  std::vector<std::uint8_t> bytes;
  bytes.reserve(length + 3);
  auto pick = [&](const std::string& set) {
    bytes.push_back(static_cast<std::uint8_t>(set[random() % set.size()]));
  };
  while (bytes.size() < length) {
    switch (kind) {
      case CorpusKind::kNumeric:
        pick(kDigits);
        break;
      case CorpusKind::kAlphanumeric:
        pick(kAlphanumeric);
        break;
      case CorpusKind::kBytes:
        bytes.push_back(static_cast<std::uint8_t>(random()));
        break;
      case CorpusKind::kChinese: {
        // U+4E00 ... U+9FFF as three UTF-8 bytes 1110xxxx 10xxxxxx 10xxxxxx.
        const std::uint32_t code = 0x4E00 + random() % 0x5200;
        bytes.push_back(static_cast<std::uint8_t>(0xE0 | (code >> 12)));
        bytes.push_back(static_cast<std::uint8_t>(0x80 | ((code >> 6) & 0x3F)));
        bytes.push_back(static_cast<std::uint8_t>(0x80 | (code & 0x3F)));
        break;
      }
      case CorpusKind::kMixed: {
        const std::uint32_t run = 1 + random() % 20;
        const std::string& set = random() % 3 == 0 ? kDigits : random() % 2 == 0 ? kUpper : kLower;
        for (std::uint32_t i = 0; i < run; ++i)
          pick(set);
        break;
      }
    }
  }
  bytes.resize(length);
  return bytes;
}

}  // namespace pelorim::test_support
