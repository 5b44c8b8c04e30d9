// SPDX-License-Identifier: MIT
#include "render/deflate_rows.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <queue>
#include <stdexcept>
#include <utility>

namespace pelorim::detail {

namespace {

constexpr std::size_t kLongestMatch = 258;
constexpr std::size_t kShortestMatch = 3;
constexpr std::size_t kFarthest = 32768;  // the window of deflate
constexpr std::size_t kTokensPerBlock = 1 << 16;

// RFC 1951 3.2.5: the first length of each length symbol 257..285 and its extra bits.
constexpr std::array<std::uint16_t, 29> kLengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                       15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                       67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// The first distance of each distance symbol 0..29 and its extra bits.
constexpr std::array<std::uint16_t, 30> kDistanceBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<std::uint8_t, 30> kDistanceExtra = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                         4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                         9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which the code lengths of the code-length alphabet are sent.
constexpr std::array<std::uint8_t, 19> kCodeLengthOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                           11, 4,  12, 3, 13, 2, 14, 1, 15};

constexpr int kLiteralSymbols = 286;
constexpr int kDistanceSymbols = 30;
constexpr int kEndOfBlock = 256;

// A literal (distance 0, value the byte) or a back-reference of length bytes distance back.
struct Token {
  std::uint16_t length;
  std::uint16_t distance;
};

int LengthSymbolIndex(std::size_t length) {
  const auto at = std::upper_bound(kLengthBase.begin(), kLengthBase.end(), length);
  return static_cast<int>(at - kLengthBase.begin()) - 1;
}

int DistanceSymbol(std::size_t distance) {
  const auto at = std::upper_bound(kDistanceBase.begin(), kDistanceBase.end(), distance);
  return static_cast<int>(at - kDistanceBase.begin()) - 1;
}

// What a symbol costs in bits, by the codes of an earlier pass.
struct Costs {
  std::vector<std::uint8_t> literal;   // 286 symbols
  std::vector<std::uint8_t> distance;  // 30
};

// Whether a back-reference of length bytes at distance costs fewer bits than their literals. A
// symbol the costs give no code for (0) counts as dear.
bool Cheaper(const Costs& costs, const std::uint8_t* bytes, std::size_t length,
             std::size_t distance) {
  auto bits = [](std::uint8_t length_of_code) {
    return length_of_code == 0 ? 20u : length_of_code;
  };
  const int length_index = LengthSymbolIndex(length);
  const int distance_symbol = DistanceSymbol(distance);
  const std::size_t reference = bits(costs.literal[static_cast<std::size_t>(257 + length_index)]) +
                                kLengthExtra[static_cast<std::size_t>(length_index)] +
                                bits(costs.distance[static_cast<std::size_t>(distance_symbol)]) +
                                kDistanceExtra[static_cast<std::size_t>(distance_symbol)];
  std::size_t literals = 0;
  for (std::size_t i = 0; i < length && literals <= reference; ++i)
    literals += bits(costs.literal[bytes[i]]);
  return reference < literals;
}

// The tokens of data: rows equal to the row above become back-references to it, and within
// other rows the longer of a run of the byte before and a stretch equal to the row above. With
// costs, a back-reference is taken only where it costs fewer bits than the literals it replaces.
std::vector<Token> Tokens(std::span<const std::uint8_t> data, std::size_t row_length,
                          const Costs* costs) {
  std::vector<Token> tokens;
  const std::uint8_t* bytes = data.data();
  const std::size_t size = data.size();
  const bool above_in_reach = row_length <= kFarthest;
  auto literal = [&](std::size_t at) { tokens.push_back({bytes[at], 0}); };
  // length bytes equal to those distance back, ending at end: as back-references of 3 to 258
  // bytes, the last two a little shorter where the rest would be too short for one.
  auto copy = [&](std::size_t length, std::size_t distance, std::size_t end) {
    while (length >= kShortestMatch) {
      std::size_t piece = std::min(length, kLongestMatch);
      if (length > kLongestMatch && length - kLongestMatch < kShortestMatch)
        piece = length - kShortestMatch;
      tokens.push_back({static_cast<std::uint16_t>(piece), static_cast<std::uint16_t>(distance)});
      length -= piece;
    }
    for (std::size_t at = end - length; at < end; ++at)
      literal(at);
  };
  std::size_t repeated = 0;  // bytes of rows equal to the row above, not yet in tokens
  for (std::size_t start = 0; start < size; start += row_length) {
    const std::size_t end = std::min(start + row_length, size);
    if (above_in_reach && start > 0 && end - start == row_length &&
        std::memcmp(bytes + start, bytes + start - row_length, row_length) == 0) {
      repeated += row_length;
      continue;
    }
    copy(repeated, row_length, start);
    repeated = 0;
    std::size_t at = start;
    while (at < end) {
      const std::size_t reach = std::min(end - at, kLongestMatch);
      std::size_t run = 0;
      if (at > 0) {
        while (run < reach && bytes[at + run] == bytes[at - 1])
          ++run;
      }
      std::size_t same = 0;
      if (above_in_reach && at >= row_length) {
        while (same < reach && bytes[at + same] == bytes[at + same - row_length])
          ++same;
      }
      const std::size_t length = std::max(run, same);
      if (length >= kShortestMatch && costs != nullptr &&
          !Cheaper(*costs, bytes + at, length, run >= same ? 1 : row_length)) {
        literal(at++);
        continue;
      }
      if (length >= kShortestMatch) {
        tokens.push_back({static_cast<std::uint16_t>(length),
                          static_cast<std::uint16_t>(run >= same ? 1 : row_length)});
        at += length;
      } else {
        literal(at++);
      }
    }
  }
  copy(repeated, row_length, size);
  return tokens;
}

// Code lengths of a Huffman code for the symbols of nonzero frequency, none longer than limit:
// the frequencies are halved (keeping each at least 1) until the tree is shallow enough. A lone
// symbol gets a code of one bit.
std::vector<std::uint8_t> CodeLengths(std::span<const std::uint32_t> frequencies, int limit) {
  const std::size_t symbols = frequencies.size();
  std::vector<std::uint8_t> lengths(symbols, 0);
  std::vector<std::uint64_t> weights(frequencies.begin(), frequencies.end());
  for (;;) {
    // Nodes: the leaves first (child -1, symbol in parent's place), then the joined ones.
    std::vector<std::pair<int, int>> children;
    std::vector<int> symbol_of;
    using Entry = std::pair<std::uint64_t, int>;  // weight, node; ties by node, so repeatable
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
    for (std::size_t s = 0; s < symbols; ++s) {
      if (weights[s] == 0) continue;
      queue.emplace(weights[s], static_cast<int>(children.size()));
      children.emplace_back(-1, -1);
      symbol_of.push_back(static_cast<int>(s));
    }
    if (queue.empty()) return lengths;
    if (queue.size() == 1) {
      lengths[static_cast<std::size_t>(symbol_of[0])] = 1;
      return lengths;
    }
    while (queue.size() > 1) {
      const Entry a = queue.top();
      queue.pop();
      const Entry b = queue.top();
      queue.pop();
      queue.emplace(a.first + b.first, static_cast<int>(children.size()));
      children.emplace_back(a.second, b.second);
    }
    // Depths from the root (the last node) down; children always precede their parent.
    std::vector<int> depth(children.size(), 0);
    int deepest = 0;
    for (int node = static_cast<int>(children.size()) - 1; node >= 0; --node) {
      const auto [left, right] = children[static_cast<std::size_t>(node)];
      if (left < 0) {
        deepest = std::max(deepest, depth[static_cast<std::size_t>(node)]);
        continue;
      }
      depth[static_cast<std::size_t>(left)] = depth[static_cast<std::size_t>(node)] + 1;
      depth[static_cast<std::size_t>(right)] = depth[static_cast<std::size_t>(node)] + 1;
    }
    if (deepest <= limit) {
      for (std::size_t leaf = 0; leaf < symbol_of.size(); ++leaf)
        lengths[static_cast<std::size_t>(symbol_of[leaf])] = static_cast<std::uint8_t>(depth[leaf]);
      return lengths;
    }
    for (std::uint64_t& weight : weights) {
      if (weight > 0) weight = (weight + 1) / 2;
    }
  }
}

// The code lengths that the tokens' own frequencies give, as the costs of a second pass.
Costs CostsOf(std::span<const Token> tokens) {
  std::vector<std::uint32_t> literal_counts(kLiteralSymbols, 0);
  std::vector<std::uint32_t> distance_counts(kDistanceSymbols, 0);
  for (const Token token : tokens) {
    if (token.distance == 0) {
      ++literal_counts[token.length];
    } else {
      ++literal_counts[static_cast<std::size_t>(257 + LengthSymbolIndex(token.length))];
      ++distance_counts[static_cast<std::size_t>(DistanceSymbol(token.distance))];
    }
  }
  literal_counts[kEndOfBlock] = 1;
  return {CodeLengths(literal_counts, 15), CodeLengths(distance_counts, 15)};
}

// The canonical codes (RFC 1951 3.2.2) of lengths, bit-reversed for sending least significant
// bit first.
std::vector<std::uint16_t> Codes(std::span<const std::uint8_t> lengths) {
  std::array<std::uint16_t, 16> count{};
  for (const std::uint8_t length : lengths)
    ++count[length];
  count[0] = 0;
  std::array<std::uint16_t, 16> next{};
  std::uint16_t code = 0;
  for (int bits = 1; bits < 16; ++bits) {
    code = static_cast<std::uint16_t>((code + count[bits - 1]) << 1);
    next[bits] = code;
  }
  std::vector<std::uint16_t> codes(lengths.size(), 0);
  for (std::size_t s = 0; s < lengths.size(); ++s) {
    const int length = lengths[s];
    if (length == 0) continue;
    const std::uint16_t value = next[length]++;
    std::uint16_t reversed = 0;
    for (int bit = 0; bit < length; ++bit)
      reversed =
          static_cast<std::uint16_t>(reversed | (((value >> bit) & 1u) << (length - 1 - bit)));
    codes[s] = reversed;
  }
  return codes;
}

class BitWriter {
 public:
  explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}
  // count <= 32 bits, the first in the least significant bit.
  void Put(std::uint32_t bits, int count) {
    pending_ |= static_cast<std::uint64_t>(bits) << filled_;
    filled_ += count;
    while (filled_ >= 8) {
      out_.push_back(static_cast<std::uint8_t>(pending_));
      pending_ >>= 8;
      filled_ -= 8;
    }
  }
  void Finish() {
    if (filled_ > 0) out_.push_back(static_cast<std::uint8_t>(pending_));
    pending_ = 0;
    filled_ = 0;
  }

 private:
  std::vector<std::uint8_t>& out_;
  std::uint64_t pending_ = 0;
  int filled_ = 0;
};

// A symbol of the code-length alphabet (0..18) with its extra bits.
struct LengthCode {
  std::uint8_t symbol;
  std::uint8_t extra;
};

// The code lengths of both alphabets, one after the other, with runs as symbols 16, 17 and 18.
std::vector<LengthCode> RunLengthCoded(std::span<const std::uint8_t> lengths) {
  std::vector<LengthCode> coded;
  std::size_t at = 0;
  while (at < lengths.size()) {
    const std::uint8_t value = lengths[at];
    std::size_t run = 1;
    while (at + run < lengths.size() && lengths[at + run] == value)
      ++run;
    at += run;
    if (value == 0) {
      while (run >= 11) {
        const std::size_t piece = std::min<std::size_t>(run, 138);
        coded.push_back({18, static_cast<std::uint8_t>(piece - 11)});
        run -= piece;
      }
      if (run >= 3) {
        coded.push_back({17, static_cast<std::uint8_t>(run - 3)});
        run = 0;
      }
    } else {
      coded.push_back({value, 0});
      --run;
      while (run >= 3) {
        const std::size_t piece = std::min<std::size_t>(run, 6);
        coded.push_back({16, static_cast<std::uint8_t>(piece - 3)});
        run -= piece;
      }
    }
    for (; run > 0; --run)
      coded.push_back({value, 0});
  }
  return coded;
}

constexpr std::array<std::uint8_t, 19> kCodeLengthExtraBits = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                               0, 0, 0, 0, 0, 0, 2, 3, 7};

// The fixed codes' lengths (RFC 1951 3.2.6).
std::vector<std::uint8_t> FixedLiteralLengths() {
  std::vector<std::uint8_t> lengths(288);
  for (int s = 0; s < 288; ++s)
    lengths[static_cast<std::size_t>(s)] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
  return lengths;
}

void WriteTokens(BitWriter& bits, std::span<const Token> tokens,
                 std::span<const std::uint8_t> literal_lengths,
                 std::span<const std::uint16_t> literal_codes,
                 std::span<const std::uint8_t> distance_lengths,
                 std::span<const std::uint16_t> distance_codes) {
  for (const Token token : tokens) {
    if (token.distance == 0) {
      bits.Put(literal_codes[token.length], literal_lengths[token.length]);
      continue;
    }
    const int length_index = LengthSymbolIndex(token.length);
    const int length_symbol = 257 + length_index;
    bits.Put(literal_codes[static_cast<std::size_t>(length_symbol)],
             literal_lengths[static_cast<std::size_t>(length_symbol)]);
    bits.Put(token.length - kLengthBase[static_cast<std::size_t>(length_index)],
             kLengthExtra[static_cast<std::size_t>(length_index)]);
    const int distance_symbol = DistanceSymbol(token.distance);
    bits.Put(distance_codes[static_cast<std::size_t>(distance_symbol)],
             distance_lengths[static_cast<std::size_t>(distance_symbol)]);
    bits.Put(token.distance - kDistanceBase[static_cast<std::size_t>(distance_symbol)],
             kDistanceExtra[static_cast<std::size_t>(distance_symbol)]);
  }
  bits.Put(literal_codes[kEndOfBlock], literal_lengths[kEndOfBlock]);
}

// One block of tokens, with its own Huffman codes or the fixed ones, whichever is shorter.
void WriteBlock(BitWriter& bits, std::span<const Token> tokens, bool last) {
  std::vector<std::uint32_t> literal_counts(kLiteralSymbols, 0);
  std::vector<std::uint32_t> distance_counts(kDistanceSymbols, 0);
  std::size_t extra_bits = 0;  // the same with either code
  for (const Token token : tokens) {
    if (token.distance == 0) {
      ++literal_counts[token.length];
      continue;
    }
    const int length_index = LengthSymbolIndex(token.length);
    ++literal_counts[static_cast<std::size_t>(257 + length_index)];
    const int distance_symbol = DistanceSymbol(token.distance);
    ++distance_counts[static_cast<std::size_t>(distance_symbol)];
    extra_bits += kLengthExtra[static_cast<std::size_t>(length_index)] +
                  kDistanceExtra[static_cast<std::size_t>(distance_symbol)];
  }
  literal_counts[kEndOfBlock] = 1;

  std::vector<std::uint8_t> literal_lengths = CodeLengths(literal_counts, 15);
  std::vector<std::uint8_t> distance_lengths = CodeLengths(distance_counts, 15);
  if (std::all_of(distance_lengths.begin(), distance_lengths.end(),
                  [](std::uint8_t length) { return length == 0; })) {
    distance_lengths[0] = 1;  // at least one distance code must be described
  }
  std::size_t literal_count = kLiteralSymbols;
  while (literal_count > 257 && literal_lengths[literal_count - 1] == 0)
    --literal_count;
  std::size_t distance_count = kDistanceSymbols;
  while (distance_count > 1 && distance_lengths[distance_count - 1] == 0)
    --distance_count;
  std::vector<std::uint8_t> both(
      literal_lengths.begin(),
      literal_lengths.begin() + static_cast<std::ptrdiff_t>(literal_count));
  both.insert(both.end(), distance_lengths.begin(),
              distance_lengths.begin() + static_cast<std::ptrdiff_t>(distance_count));
  const std::vector<LengthCode> coded = RunLengthCoded(both);
  std::vector<std::uint32_t> length_code_counts(19, 0);
  for (const LengthCode code : coded)
    ++length_code_counts[code.symbol];
  const std::vector<std::uint8_t> length_code_lengths = CodeLengths(length_code_counts, 7);
  std::size_t length_code_count = 19;
  while (length_code_count > 4 &&
         length_code_lengths[kCodeLengthOrder[length_code_count - 1]] == 0) {
    --length_code_count;
  }

  std::size_t dynamic_bits = 14 + 3 * length_code_count + extra_bits;
  for (const LengthCode code : coded)
    dynamic_bits += length_code_lengths[code.symbol] + kCodeLengthExtraBits[code.symbol];
  std::size_t fixed_bits = extra_bits;
  const std::vector<std::uint8_t> fixed_lengths = FixedLiteralLengths();
  for (int s = 0; s < kLiteralSymbols; ++s) {
    const std::size_t count = literal_counts[static_cast<std::size_t>(s)];
    dynamic_bits += count * literal_lengths[static_cast<std::size_t>(s)];
    fixed_bits += count * fixed_lengths[static_cast<std::size_t>(s)];
  }
  for (int s = 0; s < kDistanceSymbols; ++s) {
    const std::size_t count = distance_counts[static_cast<std::size_t>(s)];
    dynamic_bits += count * distance_lengths[static_cast<std::size_t>(s)];
    fixed_bits += count * 5;
  }

  bits.Put(last ? 1 : 0, 1);
  if (fixed_bits <= dynamic_bits) {
    bits.Put(1, 2);
    const std::vector<std::uint8_t> fixed_distances(kDistanceSymbols, 5);
    WriteTokens(bits, tokens, fixed_lengths, Codes(fixed_lengths), fixed_distances,
                Codes(fixed_distances));
    return;
  }
  bits.Put(2, 2);
  bits.Put(static_cast<std::uint32_t>(literal_count - 257), 5);
  bits.Put(static_cast<std::uint32_t>(distance_count - 1), 5);
  bits.Put(static_cast<std::uint32_t>(length_code_count - 4), 4);
  for (std::size_t i = 0; i < length_code_count; ++i)
    bits.Put(length_code_lengths[kCodeLengthOrder[i]], 3);
  const std::vector<std::uint16_t> length_codes = Codes(length_code_lengths);
  for (const LengthCode code : coded) {
    bits.Put(length_codes[code.symbol], length_code_lengths[code.symbol]);
    bits.Put(code.extra, kCodeLengthExtraBits[code.symbol]);
  }
  WriteTokens(bits, tokens, literal_lengths, Codes(literal_lengths), distance_lengths,
              Codes(distance_lengths));
}

}  // namespace

std::vector<std::uint8_t> DeflateRows(std::span<const std::uint8_t> data, std::size_t row_length) {
  if (row_length == 0) throw std::invalid_argument("rows of no bytes");
  // A first pass with every back-reference of 3 bytes or more finds what symbols cost; the second
  // keeps the back-references that cost less than their literals by those costs (at 8 pixels a
  // module a byte is one of a few values, a literal a bit or two, and a short run is cheaper so).
  const Costs costs = CostsOf(Tokens(data, row_length, nullptr));
  const std::vector<Token> tokens = Tokens(data, row_length, &costs);
  std::vector<std::uint8_t> out = {0x78, 0x01};  // deflate, 32 KiB window; (0x7801 % 31) == 0
  out.reserve(data.size() / 8 + 64);
  BitWriter bits(out);
  std::size_t first = 0;
  do {
    const std::size_t count = std::min(tokens.size() - first, kTokensPerBlock);
    WriteBlock(bits, std::span(tokens).subspan(first, count), first + count == tokens.size());
    first += count;
  } while (first < tokens.size());
  bits.Finish();
  // Adler-32 of the data, most significant byte first; zlib's adler32 takes at most 4 GiB a call.
  uLong adler = adler32(0L, Z_NULL, 0);
  for (std::size_t done = 0; done < data.size();) {
    const std::size_t piece = std::min<std::size_t>(data.size() - done, 1u << 30);
    adler = adler32(adler, data.data() + done, static_cast<uInt>(piece));
    done += piece;
  }
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(adler >> shift));
  return out;
}

}  // namespace pelorim::detail
