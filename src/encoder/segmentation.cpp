// The exact shortest-path segmentation. For every input position and every mode the forward pass
// keeps the cheapest way, in bits, to encode the input up to that byte with that byte in that
// mode; the traceback follows the cheapest path back from the end. Only the two previous
// positions are ever looked at (Kanji characters span two bytes), so the pass keeps them in local
// variables and stores nothing per position but, when the modes are wanted, the predecessor mode
// of each of the four entries packed into one byte.
#include "encoder/segmentation.h"

#include <array>
#include <cassert>
#include <cstddef>
#include <stdexcept>

namespace pelorim::detail {

namespace {

// Count field widths, ISO/IEC 18004 Table 3 (number of bits in character count indicator), for
// the version bands 1-9, 10-26, 27-40.
constexpr std::array<std::array<int, 3>, 4> kCountWidth{{
    {8, 16, 16},   // byte
    {10, 12, 14},  // numeric
    {9, 11, 13},   // alphanumeric
    {8, 10, 12},   // Kanji
}};

constexpr int kModeIndicatorBits = 4;

// Bits one character adds to a segment on top of its header: a byte 8, a Kanji character 13, a
// digit 4 when it starts a group of three (groups pack into 10 bits) and 3 otherwise, an
// alphanumeric character 6 when it starts a pair (pairs pack into 11 bits) and 5 otherwise.
constexpr std::int32_t kByteBits = 8;
constexpr std::int32_t kKanjiBits = 13;
constexpr std::int32_t kDigitOpenBits = 4;
constexpr std::int32_t kAlnumOpenBits = 6;

// Per byte value: bits 0-1 hold the class (1 digit, 2 other alphanumeric, 0 else); bit 4 is set
// for 0x40-0xBF and bit 5 for 0xC0-0xFF, the two ranges of a Kanji second byte.
constexpr std::uint8_t kSecondLow = 0x10;
constexpr std::uint8_t kSecondHigh = 0x20;

constexpr int ClassOf(int b) {
  if (b >= '0' && b <= '9') return 1;
  if (b >= 'A' && b <= 'Z') return 2;
  switch (b) {
    case ' ':
    case '$':
    case '%':
    case '*':
    case '+':
    case '-':
    case '.':
    case '/':
    case ':':
      return 2;
    default:
      return 0;
  }
}

constexpr std::array<std::uint8_t, 256> kByteFlags = [] {
  std::array<std::uint8_t, 256> t{};
  for (int b = 0; b < 256; ++b) {
    int f = ClassOf(b);
    if (b >= 0x40 && b <= 0xBF) f |= kSecondLow;
    if (b >= 0xC0) f |= kSecondHigh;
    t[b] = static_cast<std::uint8_t>(f);
  }
  return t;
}();

// Per byte value as the first byte of a pair: the second-byte flags that complete a Kanji
// character. Shift JIS lead bytes 0x81-0x9F and 0xE0-0xEA take 0x40-0xFF; 0xEB takes only
// 0x40-0xBF, since its characters end at 0xEBBF (ISO/IEC 18004, 7.4.6).
constexpr std::array<std::uint8_t, 256> kLeadAccepts = [] {
  std::array<std::uint8_t, 256> t{};
  for (int b = 0; b < 256; ++b) {
    if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEA)) {
      t[b] = kSecondLow | kSecondHigh;
    } else if (b == 0xEB) {
      t[b] = kSecondLow;
    }
  }
  return t;
}();

// Inputs beyond this length could carry real costs near kBlockedCost (at most about 8 bits per
// byte); no symbol holds more than a few thousand bytes anyway.
constexpr std::size_t kMaxLength = std::size_t{1} << 27;

struct BandCosts {
  std::int32_t open_byte, open_numeric, open_alnum, open_kanji;
  std::int32_t limit_byte, limit_numeric, limit_alnum, limit_kanji;
};

BandCosts CostsOf(int band) {
  auto open = [band](SegmentMode m, std::int32_t first_char) {
    return kModeIndicatorBits + CountWidth(m, band) + first_char;
  };
  return {open(SegmentMode::kByte, kByteBits),
          open(SegmentMode::kNumeric, kDigitOpenBits),
          open(SegmentMode::kAlphanumeric, kAlnumOpenBits),
          open(SegmentMode::kKanji, kKanjiBits),
          CountLimit(SegmentMode::kByte, band),
          CountLimit(SegmentMode::kNumeric, band),
          CountLimit(SegmentMode::kAlphanumeric, band),
          CountLimit(SegmentMode::kKanji, band)};
}

// Keeps candidate t for predecessor mode p when it is strictly cheaper: among equal costs the
// lowest predecessor mode, tried first, stays.
inline void Keep(std::int32_t t, unsigned p, std::int32_t& best, unsigned& best_p) {
  const bool take = t < best;
  best = take ? t : best;
  best_p = take ? p : best_p;
}

// The forward pass. Entries of position i-1 carry the suffix 1, those of i-2 the suffix 2; c is
// the cost, n the character count of the current segment. A blocked entry has cost kBlockedCost
// and count 0: every candidate built on it stays above every real cost (a real cost is at most
// about 8 bits per byte), so it never wins and its count never matters. Returns the least cost
// at the last position and its mode in final_mode. With kTrace, prev[i] receives the predecessor
// modes of the four entries of position i, two bits each (byte in bits 0-1, numeric 2-3,
// alphanumeric 4-5, Kanji 6-7); an entry that opens the stream records 0, which the traceback
// never reads because it stops there.
template <bool kTrace>
std::int32_t Forward(const std::uint8_t* data, std::size_t length, const BandCosts& k,
                     std::uint8_t lead_mask, std::int32_t stop_above, SegmentMode* prev,
                     unsigned& final_mode) {
  // Position -1 is the start of the stream: a byte entry of cost 0 that is full, so that the
  // first byte opens a segment in every mode, and nothing else. Position -2 is all blocked.
  std::int32_t cB1 = 0, cN1 = kBlockedCost, cA1 = kBlockedCost, cK1 = kBlockedCost;
  std::int32_t nB1 = k.limit_byte, nN1 = 0, nA1 = 0, nK1 = 0;
  std::int32_t cB2 = kBlockedCost, cN2 = kBlockedCost, cA2 = kBlockedCost, cK2 = kBlockedCost;
  std::int32_t nK2 = 0;
  std::uint8_t accepts = 0;  // second-byte flags that make a Kanji pair with the previous byte

  for (std::size_t i = 0; i < length; ++i) {
    const std::uint8_t b = data[i];
    const std::uint8_t flags = kByteFlags[b];
    const unsigned cls = flags & 3u;

    // Byte entry: predecessors at i-1.
    std::int32_t cB;
    std::int32_t nB;
    unsigned pB = 0;
    {
      const bool cont = nB1 < k.limit_byte;
      cB = cB1 + (cont ? kByteBits : k.open_byte);
      Keep(cN1 + k.open_byte, 1, cB, pB);
      Keep(cA1 + k.open_byte, 2, cB, pB);
      Keep(cK1 + k.open_byte, 3, cB, pB);
      nB = (pB == 0 && cont) ? nB1 + 1 : 1;
    }

    std::int32_t cN = kBlockedCost, nN = 0;
    std::int32_t cA = kBlockedCost, nA = 0;
    unsigned pN = 0, pA = 0;
    if (cls != 0) {
      if (cls == 1) {
        // Numeric entry: a digit adds 4 bits when the digits so far are a multiple of 3.
        const bool cont = nN1 < k.limit_numeric;
        const std::int32_t step =
            (static_cast<std::uint32_t>(nN1) % 3u == 0) ? kDigitOpenBits : kDigitOpenBits - 1;
        cN = cB1 + k.open_numeric;
        Keep(cN1 + (cont ? step : k.open_numeric), 1, cN, pN);
        Keep(cA1 + k.open_numeric, 2, cN, pN);
        Keep(cK1 + k.open_numeric, 3, cN, pN);
        nN = (pN == 1 && cont) ? nN1 + 1 : 1;
      }
      // Alphanumeric entry: a character adds 6 bits when the characters so far are even.
      const bool cont = nA1 < k.limit_alnum;
      const std::int32_t step = kAlnumOpenBits - (nA1 & 1);
      cA = cB1 + k.open_alnum;
      Keep(cN1 + k.open_alnum, 1, cA, pA);
      Keep(cA1 + (cont ? step : k.open_alnum), 2, cA, pA);
      Keep(cK1 + k.open_alnum, 3, cA, pA);
      nA = (pA == 2 && cont) ? nA1 + 1 : 1;
    }

    // Kanji entry: the pair (i-1, i), predecessors at i-2.
    std::int32_t cK = kBlockedCost, nK = 0;
    unsigned pK = 0;
    if ((accepts & flags) != 0) {
      const bool cont = nK2 < k.limit_kanji;
      cK = cB2 + k.open_kanji;
      Keep(cN2 + k.open_kanji, 1, cK, pK);
      Keep(cA2 + k.open_kanji, 2, cK, pK);
      Keep(cK2 + (cont ? kKanjiBits : k.open_kanji), 3, cK, pK);
      nK = (pK == 3 && cont) ? nK2 + 1 : 1;
    }
    accepts = kLeadAccepts[b] & lead_mask;

    if constexpr (kTrace) {
      prev[i] = static_cast<SegmentMode>(pB | (pN << 2) | (pA << 4) | (pK << 6));
    } else {
      // Every path to the end runs through an entry of position i, or through a Kanji entry of
      // position i+1 whose predecessor is at i-1; costs only grow along a path. So once all
      // entries of both positions cost more than stop_above, so does the result.
      if (stop_above > 0 && (i & 15u) == 15u) {
        std::int32_t least = cB;
        for (std::int32_t c : {cN, cA, cK, cB1, cN1, cA1, cK1})
          least = c < least ? c : least;
        if (least > stop_above) {
          final_mode = 0;
          return least;
        }
      }
    }

    cB2 = cB1, cN2 = cN1, cA2 = cA1, cK2 = cK1, nK2 = nK1;
    cB1 = cB, cN1 = cN, cA1 = cA, cK1 = cK;
    nB1 = nB, nN1 = nN, nA1 = nA, nK1 = nK;
  }

  // Final choice: the cheapest entry of the last position, the lowest mode on a tie.
  std::int32_t best = cB1;
  unsigned mode = 0;
  Keep(cN1, 1, best, mode);
  Keep(cA1, 2, best, mode);
  Keep(cK1, 3, best, mode);
  final_mode = mode;
  return best;
}

}  // namespace

int BandOf(int version) {
  if (version < 10) return 0;
  if (version < 27) return 1;
  return 2;
}

int CountWidth(SegmentMode mode, int band) {
  return kCountWidth[static_cast<std::size_t>(mode)][static_cast<std::size_t>(band)];
}

int CountLimit(SegmentMode mode, int band) {
  return (1 << CountWidth(mode, band)) - 1;
}

int CharClass(std::uint8_t byte) {
  return kByteFlags[byte] & 3;
}

bool IsKanjiPair(std::uint8_t first, std::uint8_t second) {
  return (kLeadAccepts[first] & kByteFlags[second]) != 0;
}

std::int32_t ChooseModes(std::span<const std::uint8_t> data, int band, KanjiMode kanji,
                         std::vector<SegmentMode>* mode_of, std::int32_t stop_above) {
  assert(band >= 0 && band <= 2);
  if (data.empty()) {
    if (mode_of != nullptr) mode_of->clear();
    return 0;
  }
  if (data.size() > kMaxLength) throw std::length_error("input too long to segment");

  const BandCosts costs = CostsOf(band);
  const std::uint8_t lead_mask = kanji == KanjiMode::kShiftJis ? 0xFF : 0x00;
  unsigned mode = 0;
  if (mode_of == nullptr) {
    return Forward<false>(data.data(), data.size(), costs, lead_mask, stop_above, nullptr, mode);
  }

  // The predecessor bytes go into mode_of itself; the traceback reads each one before it
  // overwrites it with the mode, and only ever writes at or behind the position it reads.
  mode_of->resize(data.size());
  SegmentMode* out = mode_of->data();
  const std::int32_t cost = Forward<true>(data.data(), data.size(), costs, lead_mask, 0, out, mode);
  std::ptrdiff_t pos = static_cast<std::ptrdiff_t>(data.size()) - 1;
  while (pos >= 0) {
    const unsigned packed = static_cast<std::uint8_t>(out[pos]);
    const unsigned next = (packed >> (2 * mode)) & 3u;
    out[pos--] = static_cast<SegmentMode>(mode);
    if (mode == static_cast<unsigned>(SegmentMode::kKanji)) out[pos--] = SegmentMode::kKanji;
    mode = next;
  }
  return cost;
}

}  // namespace pelorim::detail
