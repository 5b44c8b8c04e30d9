// SPDX-License-Identifier: MIT
// Text in a code page: CharacterStarts and the segmentation with arbitrary bytes, EciOfText and
// the generation with arbitrary text, in the multi-byte code pages and some single-byte ones.
// Checks: the starts mark one entry per byte, the first byte and no character longer than four
// bytes, every byte in single-byte pages; no mode changes inside a character and no byte inside
// one is numeric or alphanumeric; UTF-8, EUC and single-byte text segment exactly as bytes without
// text; Shift JIS Kanji segments start on the characters CharacterStarts finds; the ECI chosen is
// the code page's assignment, or for GB 18030 29 or 32, and 29 only when every byte is ASCII or a
// pair of GB 2312's rows (lead A1-A9 or B0-F7, trail A1-FE) that GBK writes the same; every
// segment of a generated symbol starts a character.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "encoder/qr_code.h"
#include "encoder/segmentation.h"
#include "generation/generation.h"
#include "generation/text_encoding.h"

namespace {

using pelorim::InputText;
using pelorim::KanjiMode;
using pelorim::SegmentMode;

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "code_page_fuzzer: %s\n", what);
    std::abort();
  }
}

// The multi-byte code pages, then single-byte ones.
constexpr int kCodePages[] = {65001, 932,  936,  949,   950,   51932, 51949,
                              54936, 1252, 1251, 28591, 28605, 437,   20866};

// Whether no byte inside a character of the page can be a digit or a letter, so that the bytes
// segment as they would without text.
bool NeedsNoStarts(int code_page) {
  return !pelorim::IsMultiByteCodePage(code_page) || code_page == pelorim::kCodePageUtf8 ||
         code_page == 51932 || code_page == 51949;
}

void CheckStarts(std::span<const std::uint8_t> data, const std::vector<std::uint8_t>& starts,
                 int code_page) {
  Check(starts.size() == data.size(), "not one start entry per byte");
  if (data.empty()) return;
  Check(starts[0] == 1, "the first byte starts no character");
  std::size_t since = 0;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    Check(starts[i] <= 1, "a start entry other than 0 or 1");
    since = starts[i] != 0 ? 1 : since + 1;
    Check(since <= 4, "a character longer than four bytes");
    if (!pelorim::IsMultiByteCodePage(code_page)) {
      Check(starts[i] == 1, "a byte of a single-byte page starts no character");
    }
  }
}

void CheckSegmentation(std::span<const std::uint8_t> data, int code_page, int band) {
  const std::vector<std::uint8_t> starts = pelorim::CharacterStarts(data, code_page);
  CheckStarts(data, starts, code_page);
  const bool shift_jis = code_page == pelorim::kCodePageShiftJis;
  const InputText text = shift_jis ? InputText(KanjiMode::kShiftJis) : InputText(starts);
  std::vector<SegmentMode> modes;
  const std::int32_t cost = pelorim::detail::ChooseModes(data, band, text, &modes);
  Check(modes.size() == data.size(), "not one mode per byte");
  Check(pelorim::detail::ChooseModes(data, band, text, nullptr) == cost,
        "measuring and tracing cost differently");
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (modes[i] == SegmentMode::kKanji) Check(shift_jis, "Kanji mode outside Shift JIS");
    if (i == 0 || starts[i] != 0) continue;
    Check(modes[i] == modes[i - 1], "a mode changes inside a character");
    Check(modes[i] == SegmentMode::kByte || modes[i] == SegmentMode::kKanji,
          "a byte inside a character is numeric or alphanumeric");
  }
  // A Kanji pair is one whole character.
  for (std::size_t i = 0; i < data.size();) {
    if (modes[i] != SegmentMode::kKanji) {
      ++i;
      continue;
    }
    Check(starts[i] != 0 && i + 1 < data.size() && starts[i + 1] == 0 &&
              (i + 2 == data.size() || starts[i + 2] != 0),
          "a Kanji pair is not one character");
    i += 2;
  }
  if (NeedsNoStarts(code_page)) {
    std::vector<SegmentMode> plain;
    Check(
        pelorim::detail::ChooseModes(data, band, KanjiMode::kOff, &plain) == cost && plain == modes,
        "text segments otherwise than its bytes without text");
  }
}

// ASCII, or pairs of a GB 2312 row (1-9, 16-87) and cell.
bool InGb2312Rows(const std::vector<std::uint8_t>& bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::uint8_t b = bytes[i];
    if (b < 0x80) continue;
    const bool lead = (b >= 0xA1 && b <= 0xA9) || (b >= 0xB0 && b <= 0xF7);
    if (!lead || i + 1 == bytes.size() || bytes[i + 1] < 0xA1 || bytes[i + 1] > 0xFE) return false;
    ++i;
  }
  return true;
}

std::optional<int> CheckEci(const std::string& text, int code_page) {
  const std::optional<int> eci = pelorim::EciOfText(text, code_page);
  const std::optional<int> assigned = pelorim::EciOfCodePage(code_page);
  if (eci) Check(*eci >= 0 && *eci <= pelorim::kMaxEci, "an ECI outside 0 ... 999999");
  if (code_page != pelorim::kCodePageGb18030) {
    Check(eci == assigned, "an ECI other than the code page's");
    return eci;
  }
  Check(eci == pelorim::kEciGb2312 || eci == pelorim::kEciGb18030,
        "GB 18030 text with an ECI other than 29 or 32");
  const std::vector<std::uint8_t> bytes = pelorim::ConvertFromUtf8(text, code_page);
  if (eci == pelorim::kEciGb2312) {
    Check(InGb2312Rows(bytes), "ECI 29 for bytes outside GB 2312's rows");
    Check(pelorim::ConvertFromUtf8(text, 936) == bytes, "ECI 29 for text GBK writes otherwise");
  }
  return eci;
}

void CheckGeneration(pelorim::QRCode& encoder, const std::string& text, int code_page,
                     std::optional<int> eci) {
  pelorim::GenerationRequest request;
  request.text = text;
  request.code_page = code_page;
  request.level = pelorim::kLevelL;
  request.size = 0;
  request.eci = eci.value_or(pelorim::kNoEci);
  const pelorim::Generation generation = pelorim::Generate(encoder, request);
  if (!generation.symbol) return;
  const std::vector<std::uint8_t> starts = pelorim::CharacterStarts(generation.bytes, code_page);
  for (const pelorim::Segment& segment : generation.symbol->segments()) {
    Check(starts[static_cast<std::size_t>(segment.first_byte)] != 0,
          "a segment of a symbol starts inside a character");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider provider(bytes, size);
  const int code_page =
      kCodePages[provider.ConsumeIntegralInRange<std::size_t>(0, std::size(kCodePages) - 1)];
  const int band = provider.ConsumeIntegralInRange<int>(0, 2);
  const bool generate = provider.ConsumeBool();
  const std::string input = provider.ConsumeRemainingBytesAsString();
  const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(input.data()),
                                           input.size());

  CheckSegmentation(data, code_page, band);
  const std::optional<int> eci = CheckEci(input, code_page);
  if (generate) {
    static pelorim::QRCode encoder;
    CheckGeneration(encoder, input, code_page, eci);
  }
  return 0;
}
