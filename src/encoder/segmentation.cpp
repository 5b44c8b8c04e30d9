// The exact shortest-path segmentation. For every input position and every mode the forward pass
// keeps the cheapest way, in bits, to encode the input up to that byte with that byte in that
// mode; the traceback follows the cheapest path back from the end. Only the two previous
// positions are ever looked at (Kanji characters span two bytes), so the pass keeps them in local
// variables and stores nothing per position but, when the modes are wanted, the predecessor mode
// of each of the four entries packed into one byte.
#include "encoder/segmentation.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstring>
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

// Shift JIS text is read from its first byte: a lead byte (0x81-0x9F, 0xE0-0xFC) and the byte
// after it are one character, every other byte is a character of its own. A Kanji pair may only
// start where a character starts: a pair that starts on a second byte would take the halves of
// two characters, and a reader that turns each segment into text on its own would show other
// characters. kTakesNext marks the lead bytes; it lies outside the class and second-byte flags.
constexpr std::uint8_t kTakesNext = 0x80;

// Per byte value at the start of a character: kLeadAccepts and kTakesNext. The state the pass
// carries from byte to byte is this entry of the previous byte when that byte started a
// character, else 0: a byte starts a character unless the state has kTakesNext, and makes a
// Kanji pair with the previous byte when the state accepts its second-byte flags.
constexpr std::array<std::uint8_t, 256> kCharacterStart = [] {
  std::array<std::uint8_t, 256> t{};
  for (int b = 0; b < 256; ++b) {
    const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    t[b] = static_cast<std::uint8_t>(kLeadAccepts[b] | (lead ? kTakesNext : 0));
  }
  return t;
}();

constexpr std::uint8_t NextCharacterState(std::uint8_t state, std::uint8_t byte) {
  return (state & kTakesNext) != 0 ? 0 : kCharacterStart[byte];
}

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

// The pass works on keys: cost * 4 + mode. An entry's key carries its own mode in the low bits,
// so a candidate built on it (the entry's key plus 4 * the added bits) carries the predecessor
// mode, and the smallest candidate key is the cheapest candidate with, among equal costs, the
// lowest predecessor mode: exactly the strict-less search over the predecessors 0, 1, 2, 3.
// Keys are 64 bits wide, so no sum on a blocked entry can overflow.
using Key = std::uint64_t;
constexpr Key kBlockedKey = Key{kBlockedCost} << 2;
constexpr Key kModeBits = 3;

constexpr Key KeyOf(std::int32_t bits) {
  return static_cast<Key>(bits) << 2;
}
inline Key Min(Key a, Key b) {
  return b < a ? b : a;
}

// The forward pass over data[0 ... length-1]; entries of position i-1 carry the suffix 1, those
// of i-2 the suffix 2, n is the character count of an entry's segment. An entry that continues
// its own mode's segment has only that one candidate against opening a segment behind any
// predecessor, and the cheapest opening is the least key of the predecessor position (m1, m2)
// plus the opening cost: continuing costs less than opening, so the predecessor of the same mode
// never wins as an opener unless its segment is full. A blocked entry gets kBlockedKey and count
// 0; candidates on it lie above every real cost (at most about 8 bits per byte) and never win.
//
// Returns the least cost of the last position and its mode in final_mode. With kTrace, prev[i]
// receives the predecessor modes of the four entries of position i, two bits each (byte in bits
// 0-1, numeric 2-3, alphanumeric 4-5, Kanji 6-7); an entry that opens the stream records 0, which
// the traceback never reads because it stops there. kKanji: Kanji entries are possible at all.
template <bool kTrace, bool kKanji>
std::int32_t Forward(const std::uint8_t* data, std::size_t length, const BandCosts& k,
                     std::int32_t stop_above, SegmentMode* prev, unsigned& final_mode) {
  const Key open_b = KeyOf(k.open_byte), open_n = KeyOf(k.open_numeric);
  const Key open_a = KeyOf(k.open_alnum), open_k = KeyOf(k.open_kanji);
  const auto limit_b = static_cast<std::uint32_t>(k.limit_byte);
  const auto limit_n = static_cast<std::uint32_t>(k.limit_numeric);
  const auto limit_a = static_cast<std::uint32_t>(k.limit_alnum);
  const auto limit_k = static_cast<std::uint32_t>(k.limit_kanji);
  // A key above stop_key has a cost above stop_above.
  const Key stop_key = stop_above > 0 ? (KeyOf(stop_above) | kModeBits) : ~Key{0};

  // Position -1 is the start of the stream: a byte entry of cost 0 that is full, so that the
  // first byte opens a segment in every mode, and nothing else. Position -2 is all blocked.
  Key kb1 = 0, kn1 = kBlockedKey | 1, ka1 = kBlockedKey | 2, kk1 = kBlockedKey | 3;
  std::uint32_t nb1 = limit_b, nn1 = 0, na1 = 0, nk1 = 0;
  // Of position i-2 only the Kanji entry and the least key are ever needed.
  Key kk2 = kBlockedKey | 3;
  std::uint32_t nk2 = 0;
  Key m2 = kBlockedKey;      // least key of position i-2
  std::uint8_t accepts = 0;  // character state of the previous byte (kCharacterStart)
  bool only_byte1 = true;    // position i-1 has no real entry but its byte entry

  std::size_t i = 0;
  while (i < length) {
    if (only_byte1) {
      // A run of bytes that only byte mode takes, behind a position that only byte mode took:
      // each byte entry continues the byte segment before it (or opens the next when that one
      // is full), and nothing else is real. Done per segment, not per byte.
      std::size_t j = i;
      if constexpr (kKanji) {
        std::uint8_t acc = accepts;
        while (j < length) {
          const std::uint8_t b = data[j];
          const std::uint8_t f = kByteFlags[b];
          if (((f & 3u) | (acc & f)) != 0) break;
          acc = NextCharacterState(acc, b);
          ++j;
        }
        accepts = acc;
      } else {
        while (j < length && (kByteFlags[data[j]] & 3u) == 0)
          ++j;
      }
      if (j != i) {
        std::size_t left = j - i;
        Key kb2 = kb1;
        while (left != 0) {
          if (nb1 >= limit_b) {
            kb2 = kb1;
            kb1 += open_b;
            nb1 = 1;
            --left;
            continue;
          }
          const std::size_t take = std::min<std::size_t>(left, limit_b - nb1);
          kb2 = kb1 + KeyOf(kByteBits) * (take - 1);
          kb1 = kb2 + KeyOf(kByteBits);
          nb1 += static_cast<std::uint32_t>(take);
          left -= take;
        }
        kk2 = kBlockedKey | 3, nk2 = 0;
        m2 = kb2;
        if constexpr (kTrace) std::fill(prev + i, prev + j, SegmentMode::kByte);
        i = j;
        if (i == length) break;
      }
    }

    const std::uint8_t b = data[i];
    const std::uint8_t flags = kByteFlags[b];
    const unsigned cls = flags & 3u;
    const Key m1 = Min(Min(kb1, kn1), Min(ka1, kk1));

    if constexpr (!kTrace) {
      // Every path to the end runs through an entry of position i-1, or through a Kanji entry
      // of position i whose predecessor is at i-2; costs only grow along a path. So once all
      // entries of both positions cost more than stop_above, so does the result.
      const Key least = Min(m1, m2);
      if (least > stop_key) {
        final_mode = 0;
        return static_cast<std::int32_t>(least >> 2);
      }
    }

    // Byte entry: predecessors at i-1.
    const bool full_b = nb1 >= limit_b;
    const Key eb = Min(kb1 + (full_b ? open_b : KeyOf(kByteBits)), m1 + open_b);
    const unsigned pb = eb & kModeBits;
    const std::uint32_t nb = (pb == 0 && !full_b) ? nb1 + 1 : 1;
    const Key kb = eb & ~kModeBits;

    Key kn = kBlockedKey | 1, ka = kBlockedKey | 2;
    std::uint32_t nn = 0, na = 0;
    unsigned pn = 0, pa = 0;
    if (cls != 0) {
      if (cls == 1) {
        // Numeric entry: a digit adds 4 bits when the digits so far are a multiple of 3.
        const bool full = nn1 >= limit_n;
        const Key step = nn1 % 3u == 0 ? KeyOf(kDigitOpenBits) : KeyOf(kDigitOpenBits - 1);
        const Key e = Min(kn1 + (full ? open_n : step), m1 + open_n);
        pn = e & kModeBits;
        nn = (pn == 1 && !full) ? nn1 + 1 : 1;
        kn = (e & ~kModeBits) | 1;
      }
      // Alphanumeric entry: a character adds 6 bits when the characters so far are even.
      const bool full = na1 >= limit_a;
      const Key step = KeyOf(kAlnumOpenBits - static_cast<std::int32_t>(na1 & 1u));
      const Key e = Min(ka1 + (full ? open_a : step), m1 + open_a);
      pa = e & kModeBits;
      na = (pa == 2 && !full) ? na1 + 1 : 1;
      ka = (e & ~kModeBits) | 2;
    }

    // Kanji entry: the pair (i-1, i), predecessors at i-2.
    Key kk = kBlockedKey | 3;
    std::uint32_t nk = 0;
    unsigned pk = 0;
    if constexpr (kKanji) {
      if ((accepts & flags) != 0) {
        const bool full = nk2 >= limit_k;
        const Key e = Min(kk2 + (full ? open_k : KeyOf(kKanjiBits)), m2 + open_k);
        pk = e & kModeBits;
        nk = (pk == 3 && !full) ? nk2 + 1 : 1;
        kk = e | 3;
      }
      accepts = NextCharacterState(accepts, b);
    }

    if constexpr (kTrace) {
      prev[i] = static_cast<SegmentMode>(pb | (pn << 2) | (pa << 4) | (pk << 6));
    }
    only_byte1 = cls == 0 && nk == 0;

    kk2 = kk1, nk2 = nk1, m2 = m1;
    kb1 = kb, kn1 = kn, ka1 = ka, kk1 = kk;
    nb1 = nb, nn1 = nn, na1 = na, nk1 = nk;
    ++i;
  }

  // Final choice: the cheapest entry of the last position, the lowest mode on a tie.
  const Key best = Min(Min(kb1, kn1), Min(ka1, kk1));
  final_mode = static_cast<unsigned>(best & kModeBits);
  return static_cast<std::int32_t>(best >> 2);
}

template <bool kTrace>
std::int32_t Forward(const std::uint8_t* data, std::size_t length, const BandCosts& k,
                     KanjiMode kanji, std::int32_t stop_above, SegmentMode* prev,
                     unsigned& final_mode) {
  if (kanji == KanjiMode::kShiftJis) {
    return Forward<kTrace, true>(data, length, k, stop_above, prev, final_mode);
  }
  return Forward<kTrace, false>(data, length, k, stop_above, prev, final_mode);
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
  unsigned mode = 0;
  if (mode_of == nullptr) {
    return Forward<false>(data.data(), data.size(), costs, kanji, stop_above, nullptr, mode);
  }

  // The predecessor bytes go into mode_of itself; the traceback reads each one before it
  // overwrites it with the mode, and only ever writes at or behind the position it reads.
  mode_of->resize(data.size());
  SegmentMode* out = mode_of->data();
  const std::int32_t cost = Forward<true>(data.data(), data.size(), costs, kanji, 0, out, mode);
  std::ptrdiff_t pos = static_cast<std::ptrdiff_t>(data.size()) - 1;
  while (pos >= 0) {
    if (mode == static_cast<unsigned>(SegmentMode::kByte)) {
      // A byte entry whose predecessor is a byte entry (low two bits 0) continues the path in
      // byte mode: eight at a time, then one at a time.
      constexpr std::uint64_t kBytePrev = 0x0303030303030303;
      std::uint64_t word;
      while (pos >= 7 && (std::memcpy(&word, out + pos - 7, 8), (word & kBytePrev) == 0)) {
        std::fill(out + pos - 7, out + pos + 1, SegmentMode::kByte);
        pos -= 8;
      }
      while (pos >= 0 && (static_cast<std::uint8_t>(out[pos]) & 3u) == 0) {
        out[pos--] = SegmentMode::kByte;
      }
      if (pos < 0) break;
    }
    const unsigned packed = static_cast<std::uint8_t>(out[pos]);
    const unsigned next = (packed >> (2 * mode)) & 3u;
    out[pos--] = static_cast<SegmentMode>(mode);
    if (mode == static_cast<unsigned>(SegmentMode::kKanji)) out[pos--] = SegmentMode::kKanji;
    mode = next;
  }
  return cost;
}

}  // namespace pelorim::detail
