// SPDX-License-Identifier: MIT
// Structured Append sequences: module for module against segno's make_sequence (an encoder we
// did not write), every part read back by zxing-cpp (bytes, index, count, parity, and the parts
// merged into the message), the header's bits, the cut between characters, and the edges of the
// count and the capacity.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "encoder/qr_code.h"
#include "encoder/structured_append.h"
#include "encoder/version_choice.h"
#include "render/symbol_picture.h"
#include "support/decode.h"
#include "support/iconv_text.h"
#include "support/scratch_folder.h"

namespace pelorim {
namespace {

using test_support::Decoded;
using test_support::DecodeQr;
using test_support::DecodeSequence;

std::vector<std::uint8_t> Bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

// 1 where a UTF-8 character starts: every byte but the continuation bytes 10xxxxxx.
std::vector<std::uint8_t> Utf8Starts(std::span<const std::uint8_t> bytes) {
  std::vector<std::uint8_t> starts;
  for (const std::uint8_t b : bytes)
    starts.push_back((b & 0xC0) != 0x80 ? 1 : 0);
  return starts;
}

std::vector<SequencePart> Parts(const SequenceResult& result) {
  if (const SequenceFailure* failure = std::get_if<SequenceFailure>(&result)) {
    ADD_FAILURE() << "no sequence: " << failure->Describe();
    return {};
  }
  return std::get<std::vector<SequencePart>>(result);
}

SequenceFailure Failure(const SequenceResult& result) {
  if (!std::holds_alternative<SequenceFailure>(result)) {
    ADD_FAILURE() << "a sequence was made";
    return {};
  }
  return std::get<SequenceFailure>(result);
}

// The first count bits of a symbol's data codewords, as the reader found them.
std::string LeadingBits(const Decoded& decoded, int count) {
  std::string bits;
  for (int i = 0; i < count; ++i) {
    const std::uint8_t codeword = decoded.codewords[static_cast<std::size_t>(i / 8)];
    bits += (codeword >> (7 - i % 8) & 1) != 0 ? '1' : '0';
  }
  return bits;
}

std::string Binary(unsigned value, int width) {
  std::string bits;
  for (int k = width - 1; k >= 0; --k)
    bits += (value >> k & 1) != 0 ? '1' : '0';
  return bits;
}

// Reads every part back: its bytes, index, count and parity, then all parts merged into the
// message. Returns the parts read.
int ExpectReadsBack(const std::vector<SequencePart>& parts, std::span<const std::uint8_t> message) {
  int read = 0;
  std::vector<Picture> pictures;
  for (const SequencePart& part : parts) {
    SCOPED_TRACE(::testing::Message() << "part " << part.header.index);
    pictures.push_back(SymbolPicture(part.symbol));
    const Decoded decoded = DecodeQr(pictures.back());
    EXPECT_TRUE(decoded.ok) << decoded.error;
    if (!decoded.ok) continue;
    const auto expected = message.subspan(static_cast<std::size_t>(part.first_byte),
                                          static_cast<std::size_t>(part.byte_count));
    EXPECT_EQ(decoded.bytes, std::vector<std::uint8_t>(expected.begin(), expected.end()));
    EXPECT_EQ(decoded.sequence_index, part.header.index);
    EXPECT_EQ(decoded.sequence_size, part.header.count);
    EXPECT_EQ(decoded.sequence_id, std::to_string(StructuredAppendParity(message)));
    ++read;
  }
  if (parts.size() > 1) {
    const Decoded whole = DecodeSequence(pictures);
    EXPECT_TRUE(whole.ok) << whole.error;
    EXPECT_EQ(whole.bytes, std::vector<std::uint8_t>(message.begin(), message.end()));
  }
  return read;
}

// ---- segno ---------------------------------------------------------------------------------

// One sequence for segno: its mode, the text in UTF-8, and how to split it.
struct SegnoCase {
  const char* mode;  // segno's mode: numeric, alphanumeric, byte, kanji
  std::string utf8;
  int count;
  int level;
  int mask;
};

// segno 1.4.1 (Debian's python3-segno, run with /usr/bin/python3): make_sequence with the symbol
// count, no error-level boost and the mask given. Each case line of the input file is
// "mode count level mask hex-of-utf8"; for every symbol it prints "symbol CASE VERSION" and then
// the modules, one row of 0 and 1 per line.
// segno 1.4.1 departs from ISO/IEC 18004, 7.4.10 in one place: when the terminator ends on a
// codeword boundary it still adds 8 padding bits, a 0x00 codeword before the pad codewords (for
// "123456" in two symbols of 1-L: 30 10 71 00 C7 B0 00 EC ... where the standard has
// 30 10 71 00 C7 B0 EC 11 ...). The script replaces that one function with the standard's rule
// and prints "patched" for each symbol where the two differ.
constexpr const char* kSegnoScript = R"(
import sys, segno
from segno import encoder
def padding_bits(buff, version, length):
    if length % 8 == 0 and version >= 1:
        print('patched')
    buff.extend([0] * (-length % 8 if version >= 1 else 8 - length % 8))
encoder.write_padding_bits = padding_bits
for number, line in enumerate(open(sys.argv[1])):
    mode, count, level, mask, text = line.split()
    text = bytes.fromhex(text).decode('utf-8')
    sequence = segno.make_sequence(text, mode=mode, error=level, mask=int(mask),
                                   boost_error=False, symbol_count=int(count),
                                   encoding='shift_jis' if mode == 'kanji' else None)
    for symbol in sequence:
        print('symbol', number, symbol.version)
        for row in symbol.matrix:
            print(''.join('1' if m else '0' for m in row))
)";

struct SegnoSymbol {
  int case_number = 0;
  int version = 0;
  std::vector<std::string> rows;
};

struct SegnoOutput {
  std::vector<SegnoSymbol> symbols;
  int patched = 0;  // symbols where segno's own padding would have departed from the standard
};

SegnoOutput RunSegno(const std::vector<SegnoCase>& cases) {
  test_support::ScratchFolder folder("pelorim-segno");
  const std::filesystem::path script = folder.path() / "sequences.py";
  const std::filesystem::path input = folder.path() / "cases.txt";
  std::ofstream(script) << kSegnoScript;
  {
    std::ofstream lines(input);
    for (const SegnoCase& c : cases) {
      lines << c.mode << ' ' << c.count << ' ' << LevelLetter(c.level) << ' ' << c.mask << ' ';
      for (const unsigned char ch : c.utf8) {
        static constexpr char kHex[] = "0123456789abcdef";
        lines << kHex[ch >> 4] << kHex[ch & 15];
      }
      lines << '\n';
    }
  }
  const std::string command =
      "/usr/bin/python3 '" + script.string() + "' '" + input.string() + "' 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  if (!pipe) return {};
  std::string output;
  char buffer[65536];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;)
    output.append(buffer, got);
  SegnoOutput result;
  std::vector<SegnoSymbol>& symbols = result.symbols;
  std::istringstream stream(output);
  for (std::string line; std::getline(stream, line);) {
    if (line == "patched") {
      ++result.patched;
    } else if (line.rfind("symbol ", 0) == 0) {
      SegnoSymbol symbol;
      std::istringstream(line.substr(7)) >> symbol.case_number >> symbol.version;
      symbols.push_back(symbol);
    } else if (!symbols.empty() && !line.empty() && line.find_first_not_of("01") == line.npos) {
      symbols.back().rows.push_back(line);
    } else {
      ADD_FAILURE() << "segno: " << line;
    }
  }
  return result;
}

// Text of length characters drawn from alphabet (UTF-8, one character per entry).
std::string RandomText(std::mt19937& random, const std::vector<std::string>& alphabet, int length) {
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::string text;
  for (int i = 0; i < length; ++i)
    text += alphabet[pick(random)];
  return text;
}

std::vector<std::string> Characters(std::string_view utf8) {
  std::vector<std::string> characters;
  for (std::size_t i = 0; i < utf8.size();) {
    std::size_t length = 1;
    while (i + length < utf8.size() &&
           (static_cast<unsigned char>(utf8[i + length]) & 0xC0) == 0x80)
      ++length;
    characters.emplace_back(utf8.substr(i, length));
    i += length;
  }
  return characters;
}

// The cases: each mode, every count 2 ... 16, every level and mask, versions from 1 to 40 (the
// three count-width bands). The texts keep to one mode each, as segno's splitting needs: digits;
// upper-case letters and the alphanumeric symbols; lower-case letters and punctuation outside the
// alphanumeric set; Hangul (three bytes each in UTF-8: the parts are cut between characters);
// Shift JIS kanji. segno chooses the version for the part of the most characters, which is the
// part of the most bits only when every character has the same width, so the Hangul are not
// mixed with one-byte letters here.
std::vector<SegnoCase> SegnoCases() {
  const std::vector<std::pair<const char*, std::vector<std::string>>> alphabets = {
      {"numeric", Characters("0123456789")},
      {"alphanumeric", Characters("ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:")},
      {"byte", Characters("abcdefghijklmnopqrstuvwxyz,!?@_~")},
      {"byte", Characters("한국어문자열가나다라마바사")},
      {"kanji", Characters("漢字日本語東京大阪山川海空雨雪花鳥風月")},
  };
  std::mt19937 random(20270124);
  std::vector<SegnoCase> cases;
  int step = 0;
  for (int count = 2; count <= 16; ++count) {
    for (std::size_t a = 0; a < alphabets.size(); ++a, ++step) {
      const int level = kLevelL + step % 4;
      const int mask = step % 8;
      // Short and long parts in turn: a few characters to a few hundred per part.
      const int per_part = 3 + (step * 37) % 160;
      cases.push_back({alphabets[a].first,
                       RandomText(random, alphabets[a].second, count * per_part + step % count),
                       count, level, mask});
    }
  }
  // Large parts: band 2 and band 3 versions, up to 40.
  cases.push_back({"numeric", RandomText(random, alphabets[0].second, 4 * 3000), 4, kLevelL, 3});
  cases.push_back({"byte", RandomText(random, alphabets[2].second, 3 * 2900 + 2), 3, kLevelL, 5});
  cases.push_back(
      {"alphanumeric", RandomText(random, alphabets[1].second, 2 * 1200), 2, kLevelM, 6});
  cases.push_back({"kanji", RandomText(random, alphabets[4].second, 5 * 300), 5, kLevelQ, 1});
  cases.push_back({"byte", RandomText(random, alphabets[3].second, 16 * 40), 16, kLevelH, 7});
  return cases;
}

TEST(StructuredAppendAgainstSegno, EveryModeCountLevelAndMaskModuleForModule) {
  const std::vector<SegnoCase> cases = SegnoCases();
  const SegnoOutput segno_output = RunSegno(cases);
  const std::vector<SegnoSymbol>& theirs = segno_output.symbols;
  ASSERT_FALSE(theirs.empty()) << "segno gave nothing: is python3-segno installed?";
  QRCode encoder;
  test_support::IconvCharacters check("SHIFT_JIS");  // fails early when iconv lacks it
  std::size_t next = 0;
  int compared = 0;
  int equal = 0;
  int read = 0;
  int versions_seen[41] = {};
  for (std::size_t c = 0; c < cases.size(); ++c) {
    const SegnoCase& sequence = cases[c];
    SCOPED_TRACE(::testing::Message() << "case " << c << ": " << sequence.mode << ", "
                                      << sequence.count << " symbols, level "
                                      << LevelLetter(sequence.level) << ", mask " << sequence.mask);
    const bool kanji = std::string_view(sequence.mode) == "kanji";
    const std::vector<std::uint8_t> bytes =
        kanji ? test_support::ToCodePage(sequence.utf8, "SHIFT_JIS").bytes : Bytes(sequence.utf8);
    const std::vector<std::uint8_t> starts = Utf8Starts(bytes);
    const InputText text = kanji ? InputText(KanjiMode::kShiftJis) : InputText(starts);
    const std::vector<SequencePart> parts = Parts(
        EncodeSequence(encoder, bytes, sequence.count, 0, sequence.level, sequence.mask, text));
    ASSERT_EQ(parts.size(), static_cast<std::size_t>(sequence.count));
    for (const SequencePart& part : parts) {
      ASSERT_LT(next, theirs.size());
      const SegnoSymbol& segno = theirs[next++];
      ASSERT_EQ(segno.case_number, static_cast<int>(c));
      ++compared;
      EXPECT_EQ(part.symbol.version(), segno.version) << "part " << part.header.index;
      ++versions_seen[part.symbol.version()];
      if (part.symbol.version() != segno.version) continue;
      ASSERT_EQ(segno.rows.size(), static_cast<std::size_t>(part.symbol.size()));
      int differing = 0;
      for (int y = 0; y < part.symbol.size(); ++y) {
        for (int x = 0; x < part.symbol.size(); ++x) {
          if (part.symbol.IsDark(x, y) !=
                  (segno.rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '1') &&
              ++differing <= 3) {
            ADD_FAILURE() << "part " << part.header.index << ": module (" << x << ", " << y
                          << ") differs";
          }
        }
      }
      if (differing == 0) ++equal;
    }
    read += ExpectReadsBack(parts, bytes);
  }
  EXPECT_EQ(next, theirs.size()) << "segno made more symbols";
  // The cases reach every band of count widths.
  EXPECT_GT(versions_seen[1] + versions_seen[5], 0);
  int band2 = 0;
  int band3 = 0;
  for (int v = 10; v <= 26; ++v)
    band2 += versions_seen[v];
  for (int v = 27; v <= 40; ++v)
    band3 += versions_seen[v];
  EXPECT_GT(band2, 0);
  EXPECT_GT(band3, 0);
  EXPECT_GT(versions_seen[40], 0);
  std::printf(
      "segno: %d symbols compared, %d equal (%d with segno's padding set right); "
      "zxing-cpp: %d read back\n",
      compared, equal, segno_output.patched, read);
}

// ---- the header, the cut, the choice of version ------------------------------------------

TEST(StructuredAppend, ParityIsEveryByteXored) {
  EXPECT_EQ(StructuredAppendParity({}), 0);
  const std::vector<std::uint8_t> bytes{0x12, 0x34, 0xF0};
  EXPECT_EQ(StructuredAppendParity(bytes), 0x12 ^ 0x34 ^ 0xF0);
  EXPECT_EQ(StructuredAppendParity(Bytes("ABAB")), 0);
}

TEST(StructuredAppend, EverySymbolStartsWithTheHeaderThenTheEci) {
  QRCode encoder;
  const std::vector<std::uint8_t> message =
      Bytes("https://example.com/structured-append/0123456789");
  const std::uint8_t parity = StructuredAppendParity(message);
  for (const int eci : {kNoEci, 26, 900}) {
    SCOPED_TRACE(::testing::Message() << "eci " << eci);
    const std::vector<SequencePart> parts =
        Parts(EncodeSequence(encoder, message, 3, 0, kLevelM, 0, KanjiMode::kOff, eci));
    ASSERT_EQ(parts.size(), 3u);
    for (const SequencePart& part : parts) {
      const Decoded decoded = DecodeQr(SymbolPicture(part.symbol));
      ASSERT_TRUE(decoded.ok) << decoded.error;
      std::string expected = "0011" + Binary(static_cast<unsigned>(part.header.index), 4) +
                             Binary(2, 4) + Binary(parity, 8);
      if (eci == 26) expected += "0111" + Binary(26, 8);
      if (eci == 900) expected += "0111" + Binary(0x8000u | 900u, 16);
      EXPECT_EQ(LeadingBits(decoded, static_cast<int>(expected.size())), expected);
      EXPECT_EQ(decoded.has_eci, eci != kNoEci);
      EXPECT_EQ(decoded.sequence_index, part.header.index);
      EXPECT_EQ(decoded.sequence_size, 3);
    }
    ExpectReadsBack(parts, message);
  }
}

TEST(StructuredAppend, CutsShareTheCharactersAndNeverSplitOne) {
  struct Case {
    std::string name;
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint8_t> starts;  // empty: the encoder's own reading
    KanjiMode kanji;
    int count;
    std::vector<int> cuts;
  };
  const std::vector<std::uint8_t> utf8 = Bytes("aé中😀bc");  // 1, 2, 3, 4, 1, 1 bytes
  // Shift JIS: 漢 88 BF, "A", 字 8E 9A, "1", a lone lead byte at the end.
  const std::vector<std::uint8_t> sjis{0x88, 0xBF, 0x41, 0x8E, 0x9A, 0x31, 0x93};
  // GBK: 中 D6 D0, 文 CE C4, "x": the starts say where its characters begin.
  const std::vector<std::uint8_t> gbk{0xD6, 0xD0, 0xCE, 0xC4, 0x78};
  const std::vector<Case> cases = {
      {"bytes in 2", Bytes("abcdefg"), {}, KanjiMode::kOff, 2, {0, 4, 7}},
      {"bytes in 3", Bytes("abcdefg"), {}, KanjiMode::kOff, 3, {0, 3, 5, 7}},
      {"bytes in 7", Bytes("abcdefg"), {}, KanjiMode::kOff, 7, {0, 1, 2, 3, 4, 5, 6, 7}},
      {"bytes in 8", Bytes("abcdefg"), {}, KanjiMode::kOff, 8, {}},
      {"utf-8 in 2", utf8, Utf8Starts(utf8), KanjiMode::kOff, 2, {0, 6, 12}},
      {"utf-8 in 4", utf8, Utf8Starts(utf8), KanjiMode::kOff, 4, {0, 3, 10, 11, 12}},
      {"utf-8 in 6", utf8, Utf8Starts(utf8), KanjiMode::kOff, 6, {0, 1, 3, 6, 10, 11, 12}},
      {"utf-8 in 7", utf8, Utf8Starts(utf8), KanjiMode::kOff, 7, {}},
      {"shift jis in 2", sjis, {}, KanjiMode::kShiftJis, 2, {0, 5, 7}},
      {"shift jis in 5", sjis, {}, KanjiMode::kShiftJis, 5, {0, 2, 3, 5, 6, 7}},
      {"gbk in 2", gbk, {1, 0, 1, 0, 1}, KanjiMode::kOff, 2, {0, 4, 5}},
      {"gbk in 3", gbk, {1, 0, 1, 0, 1}, KanjiMode::kOff, 3, {0, 2, 4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const InputText text = c.starts.empty() ? InputText(c.kanji) : InputText(c.starts);
    EXPECT_EQ(SequenceCuts(c.bytes, text, c.count), c.cuts);
  }
  const std::vector<std::uint8_t> short_starts{1, 1};
  EXPECT_THROW(SequenceCuts(gbk, InputText(short_starts), 2), std::invalid_argument);
}

TEST(StructuredAppend, MultiByteTextReadsBackWholeInEveryPart) {
  // Every part of UTF-8 text is itself text: a reader that shows each part on its own shows
  // whole characters.
  QRCode encoder;
  const std::string text = "结构化追加：一条消息分成多个二维码，每个都从字符的开头开始。";
  const std::vector<std::uint8_t> bytes = Bytes(text);
  const std::vector<std::uint8_t> starts = Utf8Starts(bytes);
  for (int count = 2; count <= 16; ++count) {
    SCOPED_TRACE(::testing::Message() << count << " symbols");
    const std::vector<SequencePart> parts =
        Parts(EncodeSequence(encoder, bytes, count, 0, kLevelL, 0, InputText(starts)));
    ASSERT_EQ(parts.size(), static_cast<std::size_t>(count));
    std::string joined;
    for (const SequencePart& part : parts) {
      const Decoded decoded = DecodeQr(SymbolPicture(part.symbol), "UTF-8");
      ASSERT_TRUE(decoded.ok);
      joined += decoded.text;
      EXPECT_EQ(starts[static_cast<std::size_t>(part.first_byte)], 1);
    }
    EXPECT_EQ(joined, text);
    ExpectReadsBack(parts, bytes);
  }
}

// The smallest version that holds the largest part, over every cut of the message into count
// parts between characters (offsets: where they start), by trying them all; 0 when none fits.
int BestVersionOfAnyCut(std::span<const std::uint8_t> message, std::span<const std::uint8_t> starts,
                        const std::vector<int>& offsets, int count, int level) {
  const int characters = static_cast<int>(offsets.size());
  const int size = static_cast<int>(message.size());
  int best = 0;
  std::vector<int> chosen(static_cast<std::size_t>(count - 1));
  // Every increasing choice of count - 1 character positions in 1 ... characters - 1.
  for (int i = 0; i < count - 1; ++i)
    chosen[static_cast<std::size_t>(i)] = i + 1;
  for (;;) {
    int largest = 0;
    for (int i = 0; i < count && largest <= 40; ++i) {
      const int first = i == 0 ? 0 : offsets[static_cast<std::size_t>(chosen[i - 1])];
      const int end = i == count - 1 ? size : offsets[static_cast<std::size_t>(chosen[i])];
      const int v = detail::SmallestFittingVersion(
          message.subspan(static_cast<std::size_t>(first), static_cast<std::size_t>(end - first)),
          level,
          InputText(starts.subspan(static_cast<std::size_t>(first),
                                   static_cast<std::size_t>(end - first))),
          detail::kStructuredAppendHeaderBits);
      largest = v == 0 ? 41 : std::max(largest, v);
    }
    if (largest <= 40 && (best == 0 || largest < best)) best = largest;
    int k = count - 2;
    while (k >= 0 && chosen[static_cast<std::size_t>(k)] == characters - (count - 1 - k))
      --k;
    if (k < 0) break;
    ++chosen[static_cast<std::size_t>(k)];
    for (int j = k + 1; j < count - 1; ++j)
      chosen[static_cast<std::size_t>(j)] = chosen[static_cast<std::size_t>(j) - 1] + 1;
  }
  return best;
}

TEST(StructuredAppend, VersionIsTheSmallestOfAnyCutBetweenCharacters) {
  // Digits, letters and three-byte characters side by side: parts of equal characters differ in
  // bits, and the version must still be the smallest that any cut allows. Level H keeps the
  // messages short enough to try every cut.
  QRCode encoder;
  std::mt19937 random(240);
  const std::vector<std::string> alphabet = Characters("0123456789ABCDEFXYZabcxyz中文字");
  int packed = 0;
  int equal_shares = 0;
  for (int round = 0; round < 60; ++round) {
    const int count = 2 + round % 3;
    const std::string text = RandomText(random, alphabet, 14 + round % 20);
    const std::vector<std::uint8_t> message = Bytes(text);
    const std::vector<std::uint8_t> starts = Utf8Starts(message);
    std::vector<int> offsets;
    for (int i = 0; i < static_cast<int>(message.size()); ++i) {
      if (starts[static_cast<std::size_t>(i)] != 0) offsets.push_back(i);
    }
    SCOPED_TRACE(::testing::Message() << text << " in " << count);
    const int best = BestVersionOfAnyCut(message, starts, offsets, count, kLevelH);
    ASSERT_GT(best, 0);
    const std::vector<SequencePart> parts =
        Parts(EncodeSequence(encoder, message, count, 0, kLevelH, 0, InputText(starts)));
    ASSERT_EQ(parts.size(), static_cast<std::size_t>(count));
    std::vector<int> cuts;
    for (const SequencePart& part : parts) {
      EXPECT_EQ(part.symbol.version(), best);
      EXPECT_EQ(starts[static_cast<std::size_t>(part.first_byte)], 1);
      EXPECT_GT(part.byte_count, 0);
      cuts.push_back(part.first_byte);
    }
    cuts.push_back(static_cast<int>(message.size()));
    // The equal shares whenever they are as good; another cut only when they are not.
    const std::vector<int> shares = SequenceCuts(message, InputText(starts), count);
    if (cuts == shares) {
      ++equal_shares;
    } else {
      ++packed;
      // The equal shares need a larger version.
      int shares_version = 0;
      for (std::size_t i = 0; i + 1 < shares.size(); ++i) {
        const auto first = static_cast<std::size_t>(shares[i]);
        const auto length = static_cast<std::size_t>(shares[i + 1] - shares[i]);
        const int v =
            detail::SmallestFittingVersion(std::span(message).subspan(first, length), kLevelH,
                                           InputText(std::span(starts).subspan(first, length)),
                                           detail::kStructuredAppendHeaderBits);
        shares_version = v == 0 ? 41 : std::max(shares_version, v);
      }
      EXPECT_GT(shares_version, best);
    }
    ExpectReadsBack(parts, message);
  }
  // Both kinds of cut were made.
  EXPECT_GT(packed, 5);
  EXPECT_GT(equal_shares, 5);
}

TEST(StructuredAppend, AutomaticCountIsOnePlainSymbolWhenOneHoldsIt) {
  QRCode encoder;
  const std::vector<std::uint8_t> bytes = Bytes("https://example.com/");
  const std::vector<SequencePart> parts =
      Parts(EncodeSequence(encoder, bytes, kSplitAuto, 0, kLevelH, 0, KanjiMode::kOff));
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0].header.count, 1);
  EXPECT_EQ(parts[0].byte_count, static_cast<int>(bytes.size()));
  const EncodeResult plain = encoder.EncodeSymbol(bytes, 0, kLevelH, 0, KanjiMode::kOff);
  EXPECT_EQ(parts[0].symbol, std::get<Symbol>(plain));
  const Decoded decoded = DecodeQr(SymbolPicture(parts[0].symbol));
  EXPECT_EQ(decoded.sequence_size, -1);
}

TEST(StructuredAppend, AutomaticCountIsTheFewestThatHold) {
  QRCode encoder;
  struct Case {
    std::size_t length;
    int version;  // 0 automatic
    int level;
  };
  for (const Case& c : {Case{2000, 0, kLevelH}, Case{5000, 0, kLevelH}, Case{300, 5, kLevelM},
                        Case{700, 3, kLevelL}}) {
    SCOPED_TRACE(::testing::Message() << c.length << " bytes, version " << c.version);
    const std::vector<std::uint8_t> bytes(c.length, 'x');
    const std::vector<SequencePart> parts =
        Parts(EncodeSequence(encoder, bytes, kSplitAuto, c.version, c.level, 0, KanjiMode::kOff));
    ASSERT_GE(parts.size(), 2u);
    const int count = static_cast<int>(parts.size());
    if (c.version > 0) {
      EXPECT_EQ(parts[0].symbol.version(), c.version);
    }
    // One symbol fewer does not hold it, and the failure names this count.
    if (count > 2) {
      const SequenceFailure fewer = Failure(
          EncodeSequence(encoder, bytes, count - 1, c.version, c.level, 0, KanjiMode::kOff));
      EXPECT_EQ(fewer.smallest_count, count);
    } else {
      EXPECT_TRUE(std::holds_alternative<EncodeFailure>(
          encoder.EncodeSymbol(bytes, c.version, c.level, 0, KanjiMode::kOff)));
    }
    ExpectReadsBack(parts, bytes);
  }
}

TEST(StructuredAppend, CapacityEdges) {
  QRCode encoder;
  // Version 1-L: 19 data codewords, 152 bits; the header (20), a byte segment's mode and count
  // (12) and the terminator that need not fit leave 15 bytes for each part.
  {
    const std::vector<std::uint8_t> fits(30, 'k');
    const std::vector<SequencePart> parts =
        Parts(EncodeSequence(encoder, fits, 2, 1, kLevelL, 0, KanjiMode::kOff));
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].symbol.data_bits(), 152);
    ExpectReadsBack(parts, fits);
    const std::vector<std::uint8_t> one_more(31, 'k');
    const SequenceFailure failure =
        Failure(EncodeSequence(encoder, one_more, 2, 1, kLevelL, 0, KanjiMode::kOff));
    EXPECT_EQ(failure.reason, SequenceFailure::Reason::kDoesNotFit);
    EXPECT_EQ(failure.smallest_count, 3);
    EXPECT_EQ(failure.Describe(),
              "does not fit 2 symbols of version 1 at level L (3 would hold it)");
    const std::vector<SequencePart> automatic =
        Parts(EncodeSequence(encoder, one_more, 2, 0, kLevelL, 0, KanjiMode::kOff));
    ASSERT_EQ(automatic.size(), 2u);
    EXPECT_EQ(automatic[0].symbol.version(), 2);
  }
  // Version 40-L: 2956 data codewords hold 2951 bytes behind the header; 16 of them the most.
  {
    std::mt19937 random(16);
    std::vector<std::uint8_t> most(16 * 2951);
    for (std::uint8_t& b : most)
      b = static_cast<std::uint8_t>('a' + random() % 26);
    const std::vector<SequencePart> parts =
        Parts(EncodeSequence(encoder, most, 16, 0, kLevelL, 0, KanjiMode::kOff));
    ASSERT_EQ(parts.size(), 16u);
    EXPECT_EQ(parts[0].symbol.version(), 40);
    EXPECT_EQ(ExpectReadsBack(parts, most), 16);
    most.push_back('z');
    const SequenceFailure failure =
        Failure(EncodeSequence(encoder, most, kSplitAuto, 0, kLevelL, 0, KanjiMode::kOff));
    EXPECT_EQ(failure.reason, SequenceFailure::Reason::kDoesNotFit);
    EXPECT_EQ(failure.Describe(), "does not fit 16 symbols at level L");
    const SequenceFailure sixteen =
        Failure(EncodeSequence(encoder, most, 16, 0, kLevelL, 0, KanjiMode::kOff));
    EXPECT_EQ(sixteen.Describe(), "does not fit 16 symbols at level L (not even 16 would hold it)");
  }
}

TEST(StructuredAppend, RefusedRequests) {
  QRCode encoder;
  const std::vector<std::uint8_t> bytes = Bytes("abc");
  struct Case {
    int count;
    int version;
    SequenceFailure::Reason reason;
    std::string message;
  };
  const std::vector<Case> cases = {
      {1, 0, SequenceFailure::Reason::kBadCount, "a sequence has 2 to 16 symbols, not 1"},
      {17, 0, SequenceFailure::Reason::kBadCount, "a sequence has 2 to 16 symbols, not 17"},
      {-3, 0, SequenceFailure::Reason::kBadCount, "a sequence has 2 to 16 symbols, not -3"},
      {2, -1, SequenceFailure::Reason::kNegativeVersion, "version -1 is negative: no symbol"},
      {4, 0, SequenceFailure::Reason::kTooFewCharacters, "has 3 characters, too few for 4 symbols"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const SequenceFailure failure =
        Failure(EncodeSequence(encoder, bytes, c.count, c.version, kLevelH, 0, KanjiMode::kOff));
    EXPECT_EQ(failure.reason, c.reason);
    EXPECT_EQ(failure.Describe(), c.message);
  }
  // A header outside the standard's ranges is refused by the encoder.
  for (const StructuredAppendHeader header :
       {StructuredAppendHeader{0, 1, 0}, StructuredAppendHeader{0, 17, 0},
        StructuredAppendHeader{2, 2, 0}, StructuredAppendHeader{-1, 4, 0}}) {
    EXPECT_THROW(encoder.EncodeSymbol(bytes, 0, kLevelH, 0, KanjiMode::kOff, kNoEci, header),
                 std::invalid_argument);
  }
}

}  // namespace
}  // namespace pelorim
