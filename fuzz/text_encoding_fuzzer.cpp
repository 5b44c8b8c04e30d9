// SPDX-License-Identifier: MIT
// The text conversion: ConvertFromUtf8 with arbitrary bytes and a code page from the supported
// list or any integer; CodePageFromName and AnsiCodePageForLocale with arbitrary names.
// Checks: an unsupported code page throws std::invalid_argument and a supported one never does;
// UTF-8 passes through unchanged; ASCII text is itself in every supported code page; every
// resolved name and locale gives a supported code page.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "generation/text_encoding.h"

namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "text_encoding_fuzzer: %s\n", what);
    std::abort();
  }
}

// Code pages the window's "ANSI" choice can stand for (every locale's ANSI code page), UTF-8,
// and a few that are not among them.
constexpr int kCodePages[] = {65001, 932,  936,  949,  950, 874, 1250,  1251,  1252, 1253, 1254,
                              1255,  1256, 1257, 1258, 437, 850, 20127, 54936, 0,    -1,   65000};

bool IsAscii(const std::string& text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider provider(bytes, size);
  const int code_page =
      provider.ConsumeBool()
          ? kCodePages[provider.ConsumeIntegralInRange<std::size_t>(0, std::size(kCodePages) - 1)]
          : provider.ConsumeIntegral<int>();
  const std::string name = provider.ConsumeRandomLengthString(64);
  const std::string text = provider.ConsumeRemainingBytesAsString();

  if (const std::optional<int> named = pelorim::CodePageFromName(name)) {
    Check(pelorim::IsSupportedCodePage(*named), "a name resolved to an unsupported code page");
  }
  Check(pelorim::IsSupportedCodePage(pelorim::AnsiCodePageForLocale(name)),
        "a locale gave an unsupported code page");

  const bool supported = pelorim::IsSupportedCodePage(code_page);
  std::vector<std::uint8_t> converted;
  try {
    converted = pelorim::ConvertFromUtf8(text, code_page);
  } catch (const std::invalid_argument&) {
    Check(!supported, "std::invalid_argument for a supported code page");
    return 0;
  }
  Check(supported, "an unsupported code page converted without an error");
  if (code_page == pelorim::kCodePageUtf8) {
    Check(converted == std::vector<std::uint8_t>(text.begin(), text.end()),
          "UTF-8 not passed through unchanged");
  }
  if (IsAscii(text)) {
    Check(converted == std::vector<std::uint8_t>(text.begin(), text.end()),
          "ASCII text changed by the conversion");
  }
  // No character, however malformed, turns into more than four bytes (GB 18030's longest).
  Check(converted.size() <= 4 * text.size(), "conversion grew the text more than 4 times");
  return 0;
}
