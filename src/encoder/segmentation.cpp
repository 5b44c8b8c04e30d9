// SPDX-License-Identifier: MIT
// The segmentation as a cheapest-path search over a cost table. For every input position and
// every mode the forward pass keeps one way, in bits, to encode the input up to that byte with
// that byte in that mode: the cheapest, the lower predecessor mode winning a tie. The traceback
// follows the kept predecessors back from the cheapest entry of the last position.
//
// An entry keeps one path, so what follows could favour a path it dropped: one whose segment is
// at a better point of its digit group or character pair, or further from its count limit. The
// group and the pair never decide. A path one bit or more cheaper so far is never worse later. On a
// tie, the path that opens a segment (one digit or character: the best point) is kept as the lower
// predecessor mode, unless it opens behind an alphanumeric or a Kanji entry; and neither ties
// with a continuing path: for numeric, the alphanumeric entry would have to cost at most 4 bits
// more than the least entry before it, while a character adds at least 5; a Kanji entry ends on
// the second byte of a character, which no numeric or alphanumeric entry takes. So the result
// is the least split of the input unless a kept segment reaches its count limit; it then costs
// more than any symbol of the band holds, and the result can exceed the least split.
//
// Text whose characters span several bytes (Shift JIS, or text whose character starts are given)
// is the same search over fewer entries: a byte that is no character of its own has no numeric or
// alphanumeric entry, so the bytes of such a character go into one byte segment (or one Kanji
// pair), and the result is the least split among those that start every segment on a character.
//
// Only the two previous positions are ever looked at (Kanji characters span two bytes), so the
// pass keeps them in local variables and stores nothing per position but, when the modes are
// wanted, the predecessor modes of the four entries packed into one byte.
#include "encoder/segmentation.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "bits/swar.h"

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

// Per byte value: bits 0-1 hold the CharacterClass; bit 4 is set for 0x40-0xBF and bit 5 for
// 0xC0-0xFF, the two ranges of a Kanji second byte.
constexpr std::uint8_t kClassBits = 0x03;
constexpr std::uint8_t kSecondLow = 0x10;
constexpr std::uint8_t kSecondHigh = 0x20;

constexpr CharacterClass ClassOf(int b) {
  if (b >= '0' && b <= '9') return CharacterClass::kDigit;
  if (b >= 'A' && b <= 'Z') return CharacterClass::kAlphanumeric;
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
      return CharacterClass::kAlphanumeric;
    default:
      return CharacterClass::kOther;
  }
}

constexpr std::array<std::uint8_t, 256> kByteFlags = [] {
  std::array<std::uint8_t, 256> t{};
  for (int b = 0; b < 256; ++b) {
    int f = static_cast<int>(ClassOf(b));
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
// after it are one character, every other byte is a character of its own. Every segment must
// start where a character starts, or a reader that turns each segment into text on its own
// shows other characters. So a Kanji pair may only start on a character, and the second byte
// of a character is never a digit or an alphanumeric character, whatever its value (81 41 is
// "、", not a byte and an "A"): it goes into a byte segment with its first byte, or into a
// Kanji pair. kTakesNext marks the lead bytes; it lies outside the class and second-byte flags.
constexpr std::uint8_t kTakesNext = 0x80;

// The character state the pass carries from byte to byte: the flags of kByteFlags that the byte
// may use. A byte that starts a character may use its class and makes no Kanji pair
// (kStartsCharacter). A byte behind a lead byte is that character's second byte: it has no class
// and makes a Kanji pair when the lead byte accepts its second-byte flags; kTakesNext tells that
// the byte after it starts a character again. kCharacterStart is the state behind each byte
// value when that byte starts a character.
constexpr std::uint8_t kStartsCharacter = kClassBits;

constexpr std::array<std::uint8_t, 256> kCharacterStart = [] {
  std::array<std::uint8_t, 256> t{};
  for (int b = 0; b < 256; ++b) {
    const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    t[b] = lead ? static_cast<std::uint8_t>(kLeadAccepts[b] | kTakesNext) : kStartsCharacter;
  }
  return t;
}();

constexpr std::uint8_t NextCharacterState(std::uint8_t state, std::uint8_t byte) {
  return (state & kTakesNext) != 0 ? kStartsCharacter : kCharacterStart[byte];
}

// Text of another code page comes with its character starts: a byte that is a character of its
// own (it starts one, and so does the byte after it) may use its class; the bytes of a character
// of several bytes use none, so that they all go into one byte segment; no byte makes a Kanji
// pair. (The first byte of a character of several is never a digit or a letter in any code page,
// but nothing else would keep a numeric segment from ending inside such a character.)
inline std::uint8_t StateAt(const std::uint8_t* starts, std::size_t i, std::size_t length) {
  const bool own = starts[i] != 0 && (i + 1 == length || starts[i + 1] != 0);
  return own ? kStartsCharacter : 0;
}

// How the pass reads the bytes as characters.
enum class Reading : std::uint8_t {
  kEveryByte,    // every byte is a character of its own; no Kanji mode
  kShiftJis,     // Shift JIS, read from the first byte (kCharacterStart); Kanji mode
  kGivenStarts,  // the character starts given with the bytes; no Kanji mode
};

// Inputs beyond this length could carry real costs near kBlockedCost (at most about 8 bits per
// byte); no symbol holds more than a few thousand bytes anyway.
constexpr std::size_t kMaxLength = std::size_t{1} << 27;

struct BandCosts {
  std::int32_t open_byte, open_numeric, open_alnum, open_kanji;
  std::int32_t limit_byte, limit_numeric, limit_alnum, limit_kanji;
};

BandCosts CostsOf(const ModeTable& table) {
  // A mode the symbol lacks: each character opens a segment of its own at kUnavailableModeBits.
  auto open = [&table](SegmentMode m, std::int32_t first_char) {
    if (!table.Has(m)) return kUnavailableModeBits;
    return table.indicator_bits + table.count_width[static_cast<std::size_t>(m)] + first_char;
  };
  return {open(SegmentMode::kByte, kByteBits),
          open(SegmentMode::kNumeric, kDigitOpenBits),
          open(SegmentMode::kAlphanumeric, kAlnumOpenBits),
          open(SegmentMode::kKanji, kKanjiBits),
          table.Limit(SegmentMode::kByte),
          table.Limit(SegmentMode::kNumeric),
          table.Limit(SegmentMode::kAlphanumeric),
          table.Limit(SegmentMode::kKanji)};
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

// One entry of the cost table: its key and the character count of the segment it ends. A
// blocked entry has kBlockedKey (with its mode) and count 0; candidates built on it lie above
// every real cost (at most about 8 bits per byte) and never win.
struct Entry {
  Key key;
  std::uint32_t count;
};

constexpr Entry Blocked(SegmentMode mode) {
  return {kBlockedKey | static_cast<Key>(mode), 0};
}

// The four entries of one position.
struct Position {
  Entry byte, numeric, alnum, kanji;

  Key Least() const { return Min(Min(byte.key, numeric.key), Min(alnum.key, kanji.key)); }
};

// The entry of mode at a position, from `same`, the entry of the same mode at the predecessor
// position, and `least`, the least key there. Continuing same's segment adds `step` when it is
// not full; opening a segment behind any predecessor adds `open`, and the cheapest opening is
// the one behind the least key. The predecessor of the same mode never wins as an opener unless
// its segment is full, since continuing costs less than opening, so of the four predecessors
// these two candidates are the only ones that can win. predecessor receives the chosen
// predecessor's mode.
inline Entry NextEntry(SegmentMode mode, Entry same, std::uint32_t limit, Key step, Key open,
                       Key least, unsigned& predecessor) {
  const bool full = same.count >= limit;
  const Key best = Min(same.key + (full ? open : step), least + open);
  predecessor = static_cast<unsigned>(best & kModeBits);
  const bool continues = predecessor == static_cast<unsigned>(mode) && !full;
  return {(best & ~kModeBits) | static_cast<Key>(mode), continues ? same.count + 1 : 1};
}

// The predecessor modes of the four entries of one position, two bits each (byte entry in bits
// 0-1, numeric 2-3, alphanumeric 4-5, Kanji 6-7), as the forward pass records them for the
// traceback. An entry that opens the stream records 0, which the traceback never reads.
struct Predecessors {
  std::uint8_t packed = 0;

  unsigned Of(unsigned mode) const { return (packed >> (2 * mode)) & 3u; }
};
static_assert(sizeof(Predecessors) == 1);

// The forward pass over data[0 ... length-1]. Only the two previous positions are ever looked at:
// `last` (i-1) for the byte, numeric and alphanumeric entries, and the Kanji entry and least key
// of i-2 (`kanji_before`, `least_before`) for the Kanji entry, whose pair covers i-1 and i.
//
// Returns the least cost of the last position and its mode in final_mode. With kTrace, prev[i]
// receives the predecessors of position i. With Reading::kGivenStarts, starts[i] is nonzero where
// a character starts (unused otherwise).
template <bool kTrace, Reading kReading>
std::int32_t Forward(const std::uint8_t* data, const std::uint8_t* starts, std::size_t length,
                     const BandCosts& k, std::int32_t stop_above, Predecessors* prev,
                     unsigned& final_mode) {
  // Kanji entries are possible at all; the character state limits the flags a byte may use.
  constexpr bool kKanji = kReading == Reading::kShiftJis;
  constexpr bool kCharacters = kReading != Reading::kEveryByte;
  const Key open_byte = KeyOf(k.open_byte), open_numeric = KeyOf(k.open_numeric);
  const Key open_alnum = KeyOf(k.open_alnum), open_kanji = KeyOf(k.open_kanji);
  const auto limit_byte = static_cast<std::uint32_t>(k.limit_byte);
  const auto limit_numeric = static_cast<std::uint32_t>(k.limit_numeric);
  const auto limit_alnum = static_cast<std::uint32_t>(k.limit_alnum);
  const auto limit_kanji = static_cast<std::uint32_t>(k.limit_kanji);
  // A key above stop_key has a cost above stop_above.
  const Key stop_key = stop_above > 0 ? (KeyOf(stop_above) | kModeBits) : ~Key{0};

  // Position -1 is the start of the stream: a byte entry of cost 0 that is full, so that the
  // first byte opens a segment in every mode, and nothing else. Position -2 is all blocked.
  Position last{{0, limit_byte},
                Blocked(SegmentMode::kNumeric),
                Blocked(SegmentMode::kAlphanumeric),
                Blocked(SegmentMode::kKanji)};
  Entry kanji_before = Blocked(SegmentMode::kKanji);
  Key least_before = kBlockedKey;
  // Character state (kCharacterStart): the flags of kByteFlags the byte at i may use. The first
  // byte starts a character.
  std::uint8_t state = kStartsCharacter;
  bool only_byte_last = true;  // position i-1 has no real entry but its byte entry

  std::size_t i = 0;
  while (i < length) {
    if (only_byte_last) {
      // A run of bytes that only byte mode takes, behind a position that only byte mode took:
      // each byte entry continues the byte segment before it (or opens the next when that one
      // is full), and nothing else is real. Done per segment, not per byte.
      std::size_t j = i;
      if constexpr (kKanji) {
        std::uint8_t s = state;
        while (j < length) {
          const std::uint8_t b = data[j];
          if ((s & kByteFlags[b]) != 0) break;
          s = NextCharacterState(s, b);
          ++j;
        }
        state = s;
      } else if constexpr (kReading == Reading::kGivenStarts) {
        while (j < length && (kByteFlags[data[j]] & StateAt(starts, j, length)) == 0)
          ++j;
      } else {
        while (j < length && (kByteFlags[data[j]] & kClassBits) == 0)
          ++j;
      }
      if (j != i) {
        // Key of the byte entry before the last one of the run: the least key of i-2 below.
        Key byte_before = last.byte.key;
        for (std::size_t left = j - i; left != 0;) {
          if (last.byte.count >= limit_byte) {
            byte_before = last.byte.key;
            last.byte = {last.byte.key + open_byte, 1};
            --left;
            continue;
          }
          const std::size_t take = std::min<std::size_t>(left, limit_byte - last.byte.count);
          byte_before = last.byte.key + KeyOf(kByteBits) * (take - 1);
          last.byte = {byte_before + KeyOf(kByteBits),
                       last.byte.count + static_cast<std::uint32_t>(take)};
          left -= take;
        }
        kanji_before = Blocked(SegmentMode::kKanji);
        least_before = byte_before;
        if constexpr (kTrace) std::fill(prev + i, prev + j, Predecessors{});
        i = j;
        if (i == length) break;
      }
    }

    const std::uint8_t b = data[i];
    // With characters, only the flags the character state allows: a second byte has no class.
    if constexpr (kReading == Reading::kGivenStarts) state = StateAt(starts, i, length);
    const std::uint8_t flags =
        kCharacters ? static_cast<std::uint8_t>(kByteFlags[b] & state) : kByteFlags[b];
    const auto cls = static_cast<CharacterClass>(flags & kClassBits);
    const Key least_last = last.Least();

    if constexpr (!kTrace) {
      // Every path to the end runs through an entry of position i-1, or through a Kanji entry
      // of position i whose predecessor is at i-2; costs only grow along a path. So once all
      // entries of both positions cost more than stop_above, so does the result.
      const Key least = Min(least_last, least_before);
      if (least > stop_key) {
        final_mode = 0;
        return static_cast<std::int32_t>(least >> 2);
      }
    }

    Position next{Blocked(SegmentMode::kByte), Blocked(SegmentMode::kNumeric),
                  Blocked(SegmentMode::kAlphanumeric), Blocked(SegmentMode::kKanji)};
    unsigned from_byte = 0, from_numeric = 0, from_alnum = 0, from_kanji = 0;

    // Byte entry: every byte, predecessors at i-1.
    next.byte = NextEntry(SegmentMode::kByte, last.byte, limit_byte, KeyOf(kByteBits), open_byte,
                          least_last, from_byte);
    if (cls == CharacterClass::kDigit) {
      // Numeric entry: a digit adds 4 bits when the digits so far are a multiple of 3, else 3.
      const Key step = KeyOf(last.numeric.count % 3u == 0 ? kDigitOpenBits : kDigitOpenBits - 1);
      next.numeric = NextEntry(SegmentMode::kNumeric, last.numeric, limit_numeric, step,
                               open_numeric, least_last, from_numeric);
    }
    if (cls != CharacterClass::kOther) {
      // Alphanumeric entry: a character adds 6 bits when the characters so far are even, else 5.
      const Key step = KeyOf(kAlnumOpenBits - static_cast<std::int32_t>(last.alnum.count & 1u));
      next.alnum = NextEntry(SegmentMode::kAlphanumeric, last.alnum, limit_alnum, step, open_alnum,
                             least_last, from_alnum);
    }
    if constexpr (kKanji) {
      // Kanji entry: the pair (i-1, i), predecessors at i-2.
      if ((flags & (kSecondLow | kSecondHigh)) != 0) {
        next.kanji = NextEntry(SegmentMode::kKanji, kanji_before, limit_kanji, KeyOf(kKanjiBits),
                               open_kanji, least_before, from_kanji);
      }
      state = NextCharacterState(state, b);
    }

    if constexpr (kTrace) {
      prev[i].packed = static_cast<std::uint8_t>(from_byte | (from_numeric << 2) |
                                                 (from_alnum << 4) | (from_kanji << 6));
    }
    only_byte_last = cls == CharacterClass::kOther && next.kanji.count == 0;

    kanji_before = last.kanji;
    least_before = least_last;
    last = next;
    ++i;
  }

  // Final choice: the cheapest entry of the last position, the lowest mode on a tie.
  const Key best = last.Least();
  final_mode = static_cast<unsigned>(best & kModeBits);
  return static_cast<std::int32_t>(best >> 2);
}

template <bool kTrace>
std::int32_t Forward(std::span<const std::uint8_t> data, const BandCosts& k, InputText text,
                     std::int32_t stop_above, Predecessors* prev, unsigned& final_mode) {
  const std::uint8_t* starts = text.character_starts.data();
  if (text.kanji == KanjiMode::kShiftJis) {
    return Forward<kTrace, Reading::kShiftJis>(data.data(), starts, data.size(), k, stop_above,
                                               prev, final_mode);
  }
  if (!text.character_starts.empty()) {
    return Forward<kTrace, Reading::kGivenStarts>(data.data(), starts, data.size(), k, stop_above,
                                                  prev, final_mode);
  }
  return Forward<kTrace, Reading::kEveryByte>(data.data(), starts, data.size(), k, stop_above, prev,
                                              final_mode);
}

}  // namespace

ModeTable QrModeTable(int band) {
  // Mode indicators, ISO/IEC 18004 Table 2, indexed by SegmentMode.
  ModeTable table;
  table.indicator_bits = kModeIndicatorBits;
  table.indicator = {0b0100, 0b0001, 0b0010, 0b1000};
  for (std::size_t m = 0; m < 4; ++m)
    table.count_width[m] = CountWidth(static_cast<SegmentMode>(m), band);
  return table;
}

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

CharacterClass CharClass(std::uint8_t byte) {
  return static_cast<CharacterClass>(kByteFlags[byte] & kClassBits);
}

bool IsKanjiPair(std::uint8_t first, std::uint8_t second) {
  return (kLeadAccepts[first] & kByteFlags[second]) != 0;
}

std::int32_t ChooseModes(std::span<const std::uint8_t> data, int band, InputText text,
                         std::vector<SegmentMode>* mode_of, std::int32_t stop_above) {
  assert(band >= 0 && band <= 2);
  return ChooseModes(data, QrModeTable(band), text, mode_of, stop_above);
}

std::int32_t ChooseModes(std::span<const std::uint8_t> data, const ModeTable& table, InputText text,
                         std::vector<SegmentMode>* mode_of, std::int32_t stop_above) {
  if (!text.character_starts.empty()) {
    if (text.character_starts.size() != data.size()) {
      throw std::invalid_argument("character starts for another number of bytes");
    }
    if (text.kanji != KanjiMode::kOff) {
      throw std::invalid_argument("character starts with Kanji mode");
    }
  }
  if (data.empty()) {
    if (mode_of != nullptr) mode_of->clear();
    return 0;
  }
  if (data.size() > kMaxLength) throw std::length_error("input too long to segment");
  const bool lacks_a_mode = !table.Has(SegmentMode::kByte) || !table.Has(SegmentMode::kNumeric) ||
                            !table.Has(SegmentMode::kAlphanumeric) ||
                            !table.Has(SegmentMode::kKanji);
  if (lacks_a_mode && data.size() > kMaxUnavailableInput) {
    throw std::length_error("input too long to segment for a symbol that lacks a mode");
  }

  const BandCosts costs = CostsOf(table);
  unsigned mode = 0;
  if (mode_of == nullptr) {
    return Forward<false>(data, costs, text, stop_above, nullptr, mode);
  }

  std::vector<Predecessors> prev(data.size());
  const std::int32_t cost = Forward<true>(data, costs, text, 0, prev.data(), mode);

  // Traceback: from the chosen last entry, each entry's recorded predecessor gives the mode of
  // the position before it (two positions before a Kanji entry).
  mode_of->resize(data.size());
  SegmentMode* out = mode_of->data();
  constexpr unsigned kByte = static_cast<unsigned>(SegmentMode::kByte);
  constexpr unsigned kKanji = static_cast<unsigned>(SegmentMode::kKanji);
  std::ptrdiff_t pos = static_cast<std::ptrdiff_t>(data.size()) - 1;
  while (pos >= 0) {
    if (mode == kByte) {
      // Byte entries whose predecessor is a byte entry (their low two bits 0) continue the path
      // in byte mode: eight at a time, then one at a time.
      constexpr std::uint64_t kByteFrom = bits::EachByte(0x03);
      while (pos >= 7 &&
             (bits::Load8(reinterpret_cast<const std::uint8_t*>(prev.data() + pos - 7)) &
              kByteFrom) == 0) {
        std::fill(out + pos - 7, out + pos + 1, SegmentMode::kByte);
        pos -= 8;
      }
      while (pos >= 0 && prev[static_cast<std::size_t>(pos)].Of(kByte) == kByte) {
        out[pos--] = SegmentMode::kByte;
      }
      if (pos < 0) break;
    }
    const unsigned from = prev[static_cast<std::size_t>(pos)].Of(mode);
    out[pos--] = static_cast<SegmentMode>(mode);
    if (mode == kKanji) out[pos--] = SegmentMode::kKanji;
    mode = from;
  }
  return cost;
}

}  // namespace pelorim::detail
