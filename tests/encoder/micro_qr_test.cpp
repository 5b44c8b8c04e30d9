// SPDX-License-Identifier: MIT
// Micro QR Code symbols against segno (python3-segno) module for module, over every version,
// level and mask, forced and automatic; every one of them read back by zxing-cpp; the capacity
// of every version, level and mode at its edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "encoder/bit_stream.h"
#include "encoder/micro_qr.h"
#include "encoder/qr_code.h"
#include "render/symbol_picture.h"
#include "support/command_output.h"
#include "support/decode.h"
#include "support/reference_segmentation.h"

namespace pelorim {
namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<std::uint8_t>;

Bytes BytesOf(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

std::string LevelText(int level) {
  return level == kNoLevel ? "-" : std::string(1, LevelLetter(level));
}

// Largest number of characters per version and level for numeric, alphanumeric, byte and Kanji
// mode, 0 where the version lacks the mode: ISO/IEC 18004, Table 7 (data capacity of Micro QR
// Code), typed in.
struct Capacity {
  int version;
  int level;
  std::array<int, 4> characters;
};
constexpr Capacity kCapacities[] = {
    {1, kNoLevel, {5, 0, 0, 0}},   {2, kLevelL, {10, 6, 0, 0}},  {2, kLevelM, {8, 5, 0, 0}},
    {3, kLevelL, {23, 14, 9, 6}},  {3, kLevelM, {18, 11, 7, 4}}, {4, kLevelL, {35, 21, 15, 9}},
    {4, kLevelM, {30, 18, 13, 8}}, {4, kLevelQ, {21, 13, 9, 5}},
};

// count characters of mode (0 numeric, 1 alphanumeric, 2 byte, 3 Kanji as Shift JIS pairs),
// varied so that neither digits nor letters repeat in one pattern.
Bytes Characters(int mode, int count, int seed = 0) {
  Bytes bytes;
  static constexpr char kAlnum[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
  for (int i = 0; i < count; ++i) {
    const int k = i * 7 + seed * 13;
    switch (mode) {
      case 0:
        bytes.push_back(static_cast<std::uint8_t>('0' + (k * 3 + i / 4) % 10));
        break;
      case 1:
        bytes.push_back(static_cast<std::uint8_t>(kAlnum[(k + 10) % 45]));
        break;
      case 2:
        // Lower-case letters and bytes from 0x80: byte mode only.
        bytes.push_back(static_cast<std::uint8_t>(i % 2 == 0 ? 'a' + k % 26 : 0x80 + k % 0x7F));
        break;
      default:
        // Shift JIS characters of both lead ranges.
        bytes.push_back(static_cast<std::uint8_t>(i % 2 == 0 ? 0x88 + k % 0x10 : 0xE0 + k % 0x0A));
        bytes.push_back(static_cast<std::uint8_t>(0x40 + k % 0x3F));
        break;
    }
  }
  return bytes;
}

std::string Hex(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const std::uint8_t b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

std::string RowsOf(const Symbol& symbol) {
  std::string rows;
  for (int y = 0; y < symbol.height(); ++y) {
    if (y > 0) rows += '/';
    for (int x = 0; x < symbol.width(); ++x)
      rows += symbol.IsDark(x, y) ? '1' : '0';
  }
  return rows;
}

// One case for segno: our symbol and the line that asks segno for the same.
struct Case {
  std::string name;
  Bytes data;
  Symbol symbol;
  std::string request;  // VERSION LEVEL MASK SEGMENTS
  bool automatic = false;
};

// Runs the segno script over the cases; the answer line of each case by its index.
std::map<int, std::string> AskSegno(const std::vector<Case>& cases, bool standard_padding) {
  const fs::path folder =
      fs::temp_directory_path() / ("pelorim-segno-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const fs::path in = folder / "cases.txt";
  const fs::path out = folder / "answers.txt";
  {
    std::ofstream file(in);
    for (std::size_t i = 0; i < cases.size(); ++i)
      file << i << ' ' << cases[i].request << '\n';
  }
  const std::string command = std::string(PELORIM_SYSTEM_PYTHON) + " " PELORIM_SEGNO_SCRIPT +
                              (standard_padding ? " --standard-padding" : "") + " < " +
                              in.string() + " > " + out.string();
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::map<int, std::string> answers;
  std::ifstream file(out);
  std::string line;
  while (std::getline(file, line)) {
    const std::size_t blank = line.find(' ');
    answers[std::stoi(line.substr(0, blank))] = line.substr(blank + 1);
  }
  fs::remove_all(folder);
  return answers;
}

Symbol Encode(const Bytes& data, int version, int level, int mask, InputText text = {}) {
  QRCode qr;
  EncodeResult result = EncodeMicroSymbol(qr.Field(), data, version, level, mask, text);
  if (const auto* failure = std::get_if<EncodeFailure>(&result)) {
    ADD_FAILURE() << "no symbol: " << failure->Describe();
    return Symbol();
  }
  return std::get<Symbol>(result);
}

std::string SegmentsRequest(const Symbol& symbol, const Bytes& data) {
  std::string text;
  for (const Segment& segment : symbol.segments()) {
    if (!text.empty()) text += ',';
    text += std::string(SegmentModeName(segment.mode)) + ':' +
            Hex(std::span(data).subspan(static_cast<std::size_t>(segment.first_byte),
                                        static_cast<std::size_t>(segment.byte_count)));
  }
  return text;
}

// Every version and level with its modes at one, a middle and the largest count, and mixed
// texts, with each of the four masks forced and with the evaluation; then single-mode texts with
// the version, level and mask all chosen automatically.
std::vector<Case> ReferenceCases() {
  std::vector<Case> cases;
  const std::array<std::string, 4> masks{"0", "1", "2", "3"};
  for (const Capacity& row : kCapacities) {
    std::vector<std::pair<std::string, Bytes>> inputs;
    for (int mode = 0; mode < 4; ++mode) {
      const int largest = row.characters[static_cast<std::size_t>(mode)];
      if (largest == 0) continue;
      for (const int count : {1, (largest + 1) / 2, largest}) {
        static constexpr std::array<const char*, 4> kLabels{"numeric", "alphanumeric", "byte",
                                                            "kanji"};
        inputs.push_back({kLabels[static_cast<std::size_t>(mode)] + std::to_string(count),
                          Characters(mode, count, count)});
      }
    }
    if (row.version >= 2) inputs.push_back({"mixed", BytesOf(row.version == 2 ? "1A" : "12345AB")});
    if (row.version >= 3) inputs.push_back({"mixed-bytes", BytesOf("ab12345")});
    for (const auto& [label, data] : inputs) {
      for (int m = 0; m <= 4; ++m) {
        const int mask = m == 4 ? kMaskEvaluate : m;
        const bool kanji = label.starts_with("kanji");
        Case c;
        c.name = VersionName(SymbolKind::kMicroQr, row.version) + "-" + LevelText(row.level) + " " +
                 label + " mask " + (m == 4 ? "best" : masks[static_cast<std::size_t>(m)]);
        c.data = data;
        c.symbol = Encode(data, row.version, row.level, mask,
                          kanji ? InputText(KanjiMode::kShiftJis) : InputText());
        c.request = VersionName(SymbolKind::kMicroQr, row.version) + " " + LevelText(row.level) +
                    " " + (m == 4 ? "best" : masks[static_cast<std::size_t>(m)]) + " " +
                    SegmentsRequest(c.symbol, data);
        cases.push_back(std::move(c));
      }
    }
  }
  // Automatic: segno segments a text as one mode, so these are texts of one mode.
  for (int mode = 0; mode < 3; ++mode) {
    for (int count = 1; count <= 35; count += mode == 0 ? 2 : 1) {
      const Bytes data = Characters(mode, count, count);
      QRCode qr;
      EncodeResult result = EncodeMicroSymbol(qr.Field(), data, 0, kNoLevel, kMaskEvaluate, {});
      if (!std::holds_alternative<Symbol>(result)) break;
      Case c;
      c.name = "automatic " + Hex(data);
      c.data = data;
      c.symbol = std::get<Symbol>(result);
      c.request = "auto - best text:" + Hex(data);
      c.automatic = true;
      cases.push_back(std::move(c));
    }
  }
  return cases;
}

std::string OurAnswer(const Symbol& symbol) {
  return VersionName(SymbolKind::kMicroQr, symbol.version()) + " " + LevelText(symbol.level()) +
         " " + std::to_string(symbol.mask()) + " " + RowsOf(symbol);
}

// Whether segno 1.4.1 as shipped pads the symbol's data otherwise than ISO/IEC 18004, 7.4.10
// (see tests/support/segno_micro.py): M1 and M3 with room for a whole pad codeword, which segno
// fills with 0 bits; M2 and M4 whose terminated stream ends on a codeword boundary below the
// capacity, where segno adds a zero codeword before the pad codewords.
bool SegnoPadsOtherwise(const Symbol& symbol) {
  const detail::MicroLayout layout = detail::MicroLayoutOf(symbol.version(), symbol.level());
  const int terminated = std::min(symbol.data_bits() + layout.terminator_bits, layout.data_bits);
  if (layout.half_last_codeword) {
    const int boundary = std::min((terminated + 7) / 8 * 8, layout.data_bits);
    return boundary + 8 <= layout.data_bits;
  }
  return terminated < layout.data_bits && terminated % 8 == 0;
}

TEST(MicroQrReference, EverySymbolEqualsSegnoModuleForModule) {
  const std::vector<Case> cases = ReferenceCases();
  ASSERT_GT(cases.size(), 300u);
  // segno with the standard's padding (7.4.10), and segno as shipped, which pads some symbols
  // otherwise (SegnoPadsOtherwise): those differ from ours there, and only those.
  const std::map<int, std::string> shipped = AskSegno(cases, false);
  const std::map<int, std::string> standard = AskSegno(cases, true);
  int equal = 0, equal_as_shipped = 0, padded = 0, automatic = 0;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name + " (" + c.request + ")");
    const std::string ours = OurAnswer(c.symbol);
    const auto answer = standard.find(static_cast<int>(i));
    ASSERT_NE(answer, standard.end());
    EXPECT_EQ(ours, answer->second);
    equal += ours == answer->second ? 1 : 0;
    automatic += c.automatic ? 1 : 0;
    const bool pads = SegnoPadsOtherwise(c.symbol);
    padded += pads ? 1 : 0;
    const std::string& as_shipped = shipped.at(static_cast<int>(i));
    if (!pads) {
      EXPECT_EQ(ours, as_shipped) << "segno as shipped";
    }
    equal_as_shipped += ours == as_shipped ? 1 : 0;
  }
  std::printf(
      "segno: %zu symbols compared (%d automatic), %d equal; as shipped %d equal, %d differ, all "
      "where segno pads otherwise than the standard (%d such symbols)\n",
      cases.size(), automatic, equal, equal_as_shipped,
      static_cast<int>(cases.size()) - equal_as_shipped, padded);
  // The cases reach every version, level and mask.
  std::map<std::string, int> reached;
  for (const Case& c : cases)
    ++reached[VersionName(SymbolKind::kMicroQr, c.symbol.version()) + LevelText(c.symbol.level()) +
              std::to_string(c.symbol.mask())];
  EXPECT_EQ(reached.size(), 8u * 4u);
  EXPECT_GT(padded, 0);
}

// zint's rows of a Micro QR symbol (barcode type 97) for the command-line options given; its
// --dump writes each row as hexadecimal groups of 8 modules, the last group a nibble when fewer
// than 5 modules are left. Empty when zint fails.
std::vector<std::string> ZintRows(const std::string& options, const std::string& data, int side) {
  const std::string text = test_support::CommandOutput("zint -b 97 " + options + " --dump -d '" +
                                                       data + "' 2>/dev/null");
  std::vector<std::string> rows;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream groups(line);
    std::string group, row;
    while (groups >> group) {
      const unsigned long value = std::stoul(group, nullptr, 16);
      const std::size_t bits = 4 * group.size();
      for (std::size_t b = bits; b-- > 0;)
        row += (value >> b & 1) != 0 ? '1' : '0';
    }
    if (!row.empty()) rows.push_back(row.substr(0, static_cast<std::size_t>(side)));
  }
  return rows;
}

// The forced cases whose data is printable ASCII (zint reads its -d text as UTF-8, so bytes from
// 0x80 and Shift JIS are left out), the version, level and mask given (-m best: zint's own
// evaluation).
TEST(MicroQrReference, PrintableSymbolsEqualZintModuleForModule) {
  const std::vector<Case> cases = ReferenceCases();
  int compared = 0, equal = 0, evaluated = 0;
  for (const Case& c : cases) {
    const bool printable = std::all_of(c.data.begin(), c.data.end(), [](std::uint8_t b) {
      return b >= 0x20 && b < 0x7F && b != '\'' && b != '\\';
    });
    if (c.automatic || !printable) continue;
    SCOPED_TRACE(c.name);
    const bool best = c.request.find(" best ") != std::string::npos;
    std::string options = "--vers=" + std::to_string(c.symbol.version());
    if (c.symbol.level() != kNoLevel) options += " --secure=" + std::to_string(c.symbol.level());
    if (!best) options += " --mask=" + std::to_string(c.symbol.mask());
    std::vector<std::string> ours;
    for (int y = 0; y < c.symbol.height(); ++y) {
      std::string row;
      for (int x = 0; x < c.symbol.width(); ++x)
        row += c.symbol.IsDark(x, y) ? '1' : '0';
      ours.push_back(row);
    }
    const std::vector<std::string> theirs =
        ZintRows(options, std::string(c.data.begin(), c.data.end()), c.symbol.width());
    EXPECT_EQ(ours, theirs) << options;
    ++compared;
    equal += ours == theirs ? 1 : 0;
    evaluated += best ? 1 : 0;
  }
  std::printf("zint: %d symbols compared (%d with zint's own mask evaluation), %d equal\n",
              compared, evaluated, equal);
  EXPECT_GT(compared, 150);
}

TEST(MicroQrReference, EverySymbolReadsBackWithZxing) {
  const std::vector<Case> cases = ReferenceCases();
  int read = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const test_support::Decoded decoded = test_support::DecodeMicroQr(DrawSymbol(c.symbol, 2, 4));
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_EQ(decoded.bytes, c.data);
    read += decoded.ok && decoded.bytes == c.data ? 1 : 0;
  }
  std::printf("zxing-cpp: %d of %zu Micro QR symbols read back to their bytes\n", read,
              cases.size());
}

// The largest input of each mode fits its version and level; one character more does not.
TEST(MicroQrCapacity, TheLargestInputFitsAndOneMoreDoesNot) {
  QRCode qr;
  for (const Capacity& row : kCapacities) {
    for (int mode = 0; mode < 4; ++mode) {
      const int largest = row.characters[static_cast<std::size_t>(mode)];
      if (largest == 0) continue;
      SCOPED_TRACE(VersionName(SymbolKind::kMicroQr, row.version) + " " + LevelText(row.level) +
                   " mode " + std::to_string(mode));
      const InputText text = mode == 3 ? InputText(KanjiMode::kShiftJis) : InputText();
      const EncodeResult fits =
          EncodeMicroSymbol(qr.Field(), Characters(mode, largest), row.version, row.level, 0, text);
      ASSERT_TRUE(std::holds_alternative<Symbol>(fits));
      EXPECT_EQ(std::get<Symbol>(fits).segments().size(), 1u);
      const EncodeResult too_long = EncodeMicroSymbol(qr.Field(), Characters(mode, largest + 1),
                                                      row.version, row.level, 0, text);
      ASSERT_TRUE(std::holds_alternative<EncodeFailure>(too_long));
      EXPECT_EQ(std::get<EncodeFailure>(too_long).reason, EncodeFailure::Reason::kDoesNotFit);
    }
  }
}

// Without a level, the smallest version, then the highest level it has that holds the data.
TEST(MicroQrChoice, SmallestVersionThenHighestLevel) {
  QRCode qr;
  struct Expected {
    int digits;
    int version;
    int level;
  };
  for (const Expected& e :
       {Expected{5, 1, kNoLevel}, Expected{6, 2, kLevelM}, Expected{8, 2, kLevelM},
        Expected{9, 2, kLevelL}, Expected{10, 2, kLevelL}, Expected{11, 3, kLevelM},
        Expected{19, 3, kLevelL}, Expected{23, 3, kLevelL}, Expected{24, 4, kLevelM},
        Expected{31, 4, kLevelL}, Expected{35, 4, kLevelL}}) {
    SCOPED_TRACE(e.digits);
    const EncodeResult result =
        EncodeMicroSymbol(qr.Field(), Characters(0, e.digits), 0, kNoLevel, 0, {});
    ASSERT_TRUE(std::holds_alternative<Symbol>(result));
    EXPECT_EQ(std::get<Symbol>(result).version(), e.version);
    EXPECT_EQ(std::get<Symbol>(result).level(), e.level);
  }
  // With a level, M1 (which has none) is never chosen.
  const EncodeResult at_l = EncodeMicroSymbol(qr.Field(), BytesOf("1"), 0, kLevelL, 0, {});
  ASSERT_TRUE(std::holds_alternative<Symbol>(at_l));
  EXPECT_EQ(std::get<Symbol>(at_l).version(), 2);
  const EncodeResult too_long =
      EncodeMicroSymbol(qr.Field(), Characters(0, 36), 0, kNoLevel, 0, {});
  ASSERT_TRUE(std::holds_alternative<EncodeFailure>(too_long));
}

// Levels and modes a version lacks are refused with their own reasons.
TEST(MicroQrChoice, LevelsAndModesTheVersionLacksAreRefused) {
  QRCode qr;
  struct Refused {
    std::string text;
    int version;
    int level;
    EncodeFailure::Reason reason;
  };
  const Bytes kanji{0x93, 0x5F};
  for (const Refused& r : {Refused{"1", 1, kLevelL, EncodeFailure::Reason::kNoSuchLevel},
                           Refused{"1", 2, kLevelQ, EncodeFailure::Reason::kNoSuchLevel},
                           Refused{"1", 3, kLevelQ, EncodeFailure::Reason::kNoSuchLevel},
                           Refused{"1", 4, kLevelH, EncodeFailure::Reason::kNoSuchLevel},
                           Refused{"1", 0, kLevelH, EncodeFailure::Reason::kNoSuchLevel},
                           Refused{"A", 1, kNoLevel, EncodeFailure::Reason::kNoSuchMode},
                           Refused{"a", 2, kNoLevel, EncodeFailure::Reason::kNoSuchMode}}) {
    SCOPED_TRACE(r.text + " " + std::to_string(r.version));
    const EncodeResult result =
        EncodeMicroSymbol(qr.Field(), BytesOf(r.text), r.version, r.level, 0, {});
    ASSERT_TRUE(std::holds_alternative<EncodeFailure>(result));
    EXPECT_EQ(std::get<EncodeFailure>(result).reason, r.reason);
  }
  const EncodeResult kanji_in_m2 =
      EncodeMicroSymbol(qr.Field(), kanji, 2, kNoLevel, 0, InputText(KanjiMode::kShiftJis));
  ASSERT_TRUE(std::holds_alternative<EncodeFailure>(kanji_in_m2));
  EXPECT_EQ(std::get<EncodeFailure>(kanji_in_m2).reason, EncodeFailure::Reason::kNoSuchMode);
}

// The evaluation keeps the pattern of the highest score, the lower one on a tie.
TEST(MicroQrMask, EvaluationKeepsTheHighestScore) {
  QRCode qr;
  for (const char* text : {"1", "HELLO", "hello", "0123456789"}) {
    SCOPED_TRACE(text);
    const Symbol best = Encode(BytesOf(text), 0, kNoLevel, kMaskEvaluate);
    int best_score = -1, best_pattern = -1;
    for (int p = 0; p < kMicroMaskCount; ++p) {
      const Symbol forced = Encode(BytesOf(text), best.version(), best.level(), p);
      const int score = detail::MicroMaskScore(forced.modules(), forced.size());
      if (score > best_score) {
        best_score = score;
        best_pattern = p;
      }
    }
    EXPECT_EQ(best.mask(), best_pattern);
  }
}

// The segmentation with each version's modes and count widths is the least split into whole
// segments, as for QR, for every input that the version's largest capacity could hold.
TEST(MicroQrSegmentation, IsTheLeastSplitWithTheVersionsModes) {
  std::mt19937 random(24);
  const std::string alphabet = "0123456789ABCXYZ $%*+-./:abcxyz\x81\x93\xE0\x5F\x40";
  int compared = 0;
  for (int round = 0; round < 3000; ++round) {
    const int length = 1 + static_cast<int>(random() % 24);
    Bytes data;
    for (int i = 0; i < length; ++i)
      data.push_back(static_cast<std::uint8_t>(alphabet[random() % alphabet.size()]));
    const bool shift_jis = round % 2 == 1;
    const InputText text = shift_jis ? InputText(KanjiMode::kShiftJis) : InputText();
    for (int version = 1; version <= kMaxMicroVersion; ++version) {
      SCOPED_TRACE(Hex(data) + " M" + std::to_string(version));
      const detail::ModeTable table = detail::MicroModeTable(version);
      const int ours = detail::MeasureSegments(data, table, text);
      const std::int64_t least = test_support::LeastSplitCost(data, table, text);
      const int largest =
          detail::MicroLayoutOf(version, version == 1 ? kNoLevel : kLevelL).data_bits;
      if (least <= largest) {
        EXPECT_EQ(ours, least);
        ++compared;
      } else {
        EXPECT_GT(ours, largest);
      }
    }
  }
  EXPECT_GT(compared, 1000);
}

// Any bytes, any version, level and mask (in range or not): a symbol that reads back to the
// bytes, or a failure; never a crash. Empty data makes an M1 of no segments.
TEST(MicroQrHostile, AnyArgumentsGiveASymbolThatReadsBackOrAFailure) {
  std::mt19937 random(18004);
  QRCode qr;
  int symbols = 0;
  for (int round = 0; round < 1500; ++round) {
    const int length = round == 0 ? 0 : static_cast<int>(random() % 40);
    Bytes data;
    const bool digits = round % 3 == 0;
    for (int i = 0; i < length; ++i) {
      data.push_back(static_cast<std::uint8_t>(digits ? '0' + random() % 10 : random() % 256));
    }
    const int version = static_cast<int>(random() % 8) - 1;  // -1 ... 6
    const int level = static_cast<int>(random() % 7) - 1;    // -1 ... 5
    const int mask = round % 5 == 0 ? kMaskEvaluate : static_cast<int>(random() % 10) - 1;
    SCOPED_TRACE(Hex(data) + " " + std::to_string(version) + " " + std::to_string(level) + " " +
                 std::to_string(mask));
    const EncodeResult result = qr.EncodeMicroSymbol(data, version, level, mask, {});
    if (const auto* failure = std::get_if<EncodeFailure>(&result)) {
      EXPECT_FALSE(failure->Describe().empty());
      if (version < 0) {
        EXPECT_EQ(failure->reason, EncodeFailure::Reason::kNegativeVersion);
      }
      continue;
    }
    const Symbol& symbol = std::get<Symbol>(result);
    EXPECT_GE(version, 0);
    EXPECT_GE(symbol.mask(), 0);
    EXPECT_LT(symbol.mask(), kMicroMaskCount);
    const test_support::Decoded decoded = test_support::DecodeMicroQr(DrawSymbol(symbol, 2, 3));
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_EQ(decoded.bytes, data);
    ++symbols;
  }
  std::printf("zxing-cpp: %d Micro QR symbols of random arguments read back\n", symbols);
  EXPECT_GT(symbols, 200);
}

}  // namespace
}  // namespace pelorim
