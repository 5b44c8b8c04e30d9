// SPDX-License-Identifier: MIT
// Every version, level and mask through a real reader (zxing-cpp): data that fills the symbol
// close to its capacity must come back byte for byte, at the same level and the same version.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "encoder/bit_stream.h"
#include "encoder/qr_code.h"
#include "encoder/tables.h"
#include "render/symbol_picture.h"
#include "support/decode.h"

namespace pelorim {
namespace {

using Bytes = std::vector<std::uint8_t>;

enum class Content { kNumeric, kAlphanumeric, kBytes, kMixed, kShiftJis };

const char* Name(Content kind) {
  switch (kind) {
    case Content::kNumeric:
      return "numeric";
    case Content::kAlphanumeric:
      return "alphanumeric";
    case Content::kBytes:
      return "bytes";
    case Content::kMixed:
      return "mixed";
    default:
      return "Shift JIS";
  }
}

// Content in units (one character, or one double-byte character for Shift JIS), enough to
// overfill version 40.
std::vector<Bytes> MakeUnits(Content kind, std::mt19937& random) {
  const std::string alphanumeric = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
  const std::string lower = "abcdefghijklmnopqrstuvwxyz";
  std::vector<Bytes> units;
  auto pick = [&](const std::string& set) {
    return Bytes{static_cast<std::uint8_t>(set[random() % set.size()])};
  };
  while (units.size() < 7200) {
    switch (kind) {
      case Content::kNumeric:
        units.push_back(pick("0123456789"));
        break;
      case Content::kAlphanumeric:
        units.push_back(pick(alphanumeric));
        break;
      case Content::kBytes:
        units.push_back({static_cast<std::uint8_t>(random())});
        break;
      case Content::kMixed: {
        // Runs that favour each mode in turn: digits, upper-case text, lower-case text.
        const int run = 1 + static_cast<int>(random() % 24);
        const int which = static_cast<int>(random() % 3);
        for (int i = 0; i < run; ++i) {
          units.push_back(which == 0   ? pick("0123456789")
                          : which == 1 ? pick(alphanumeric)
                                       : pick(lower));
        }
        break;
      }
      case Content::kShiftJis: {
        // Kanji-mode characters of Shift JIS (lead 0x88-0x9F or 0xE0-0xEA, trail 0x40-0xFC
        // without 0x7F), now and then an ASCII letter.
        if (random() % 16 == 0) {
          units.push_back(pick(lower));
          break;
        }
        const int lead_index = static_cast<int>(random() % (24 + 11));
        const int lead = lead_index < 24 ? 0x88 + lead_index : 0xE0 + (lead_index - 24);
        int trail = 0x40 + static_cast<int>(random() % (0xFC - 0x40));
        if (trail >= 0x7F) ++trail;
        units.push_back({static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail)});
        break;
      }
    }
  }
  return units;
}

Bytes Join(const std::vector<Bytes>& units, std::size_t count) {
  Bytes data;
  for (std::size_t i = 0; i < count; ++i)
    data.insert(data.end(), units[i].begin(), units[i].end());
  return data;
}

bool Fits(const Bytes& data, int version, int level, KanjiMode kanji) {
  const int bits = detail::MeasureData(data, version, kanji);
  return detail::DataCodewordCount(version, level) * 8 >= bits - 4;
}

// The longest prefix of units that fits the version at the level.
Bytes Fill(const std::vector<Bytes>& units, int version, int level, KanjiMode kanji) {
  std::size_t low = 0;
  std::size_t high = units.size();
  while (low < high) {
    const std::size_t mid = (low + high + 1) / 2;
    if (Fits(Join(units, mid), version, level, kanji)) {
      low = mid;
    } else {
      high = mid - 1;
    }
  }
  return Join(units, low);
}

class RoundTrip : public ::testing::TestWithParam<int> {};

TEST_P(RoundTrip, EveryLevelAndMask) {
  const int version = GetParam();
  QRCode qr;
  for (int level = kLevelL; level <= kLevelH; ++level) {
    for (int mask = 0; mask < 8; ++mask) {
      const Content kind = static_cast<Content>((mask + level) % 5);
      const KanjiMode kanji = kind == Content::kShiftJis ? KanjiMode::kShiftJis : KanjiMode::kOff;
      SCOPED_TRACE(::testing::Message() << "version " << version << " level " << LevelLetter(level)
                                        << " mask " << mask << " " << Name(kind));
      std::mt19937 random(static_cast<unsigned>(version * 1000 + level * 10 + mask));
      const Bytes data = Fill(MakeUnits(kind, random), version, level, kanji);

      const EncodeResult result = qr.EncodeSymbol(data, version, level, mask, kanji);
      ASSERT_TRUE(std::holds_alternative<Symbol>(result));
      const Symbol& symbol = std::get<Symbol>(result);
      EXPECT_EQ(symbol.version(), version);
      EXPECT_EQ(symbol.mask(), mask);
      // Close to the capacity: less than one more character's worth left (at most a Kanji
      // character with a new segment header).
      EXPECT_LT(symbol.capacity_bits() - symbol.data_bits(), 4 + 16 + 13 + 4);

      const auto picture = Encode(qr, data, version, level, mask, kanji);
      ASSERT_TRUE(picture.has_value());
      EXPECT_EQ(picture->width, 4 * version + 21);
      EXPECT_EQ(picture->height, 4 * version + 21);
      const test_support::Decoded decoded = test_support::DecodeQr(*picture);
      ASSERT_TRUE(decoded.ok) << decoded.error;
      EXPECT_TRUE(decoded.bytes == data)
          << "decoded " << decoded.bytes.size() << " of " << data.size() << " bytes";
      EXPECT_EQ(decoded.level, std::string(1, LevelLetter(level)));
      EXPECT_EQ(decoded.data_codewords, detail::DataCodewordCount(version, level));

      if (mask == level) {
        // The automatic version: the smallest that holds the data at this level.
        int smallest = 1;
        while (!Fits(data, smallest, level, kanji))
          ++smallest;
        const auto automatic = Encode(qr, data, 0, level, -1, kanji);
        ASSERT_TRUE(automatic.has_value());
        EXPECT_EQ(automatic->width, 4 * smallest + 21);
        const test_support::Decoded again = test_support::DecodeQr(*automatic);
        ASSERT_TRUE(again.ok) << again.error;
        EXPECT_TRUE(again.bytes == data);
        EXPECT_EQ(again.data_codewords, detail::DataCodewordCount(smallest, level));
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Versions, RoundTrip, ::testing::Range(1, 41),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Version" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace pelorim
