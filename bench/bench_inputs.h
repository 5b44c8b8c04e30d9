// SPDX-License-Identifier: MIT
// Inputs shared by the Google Benchmark programs and the instruction-count driver, so that both
// measure exactly the same work.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "encoder/qr_code.h"

namespace pelorim::bench {

// One symbol kind to measure: its version and level, and the label the reports use ("40-L").
struct SymbolCase {
  int version = 0;
  int level = 0;
  const char* label = "";
};

// 1, 10, 25 and 40 at L and at H.
inline constexpr SymbolCase kSymbolCases[] = {
    {1, kLevelL, "1-L"},   {1, kLevelH, "1-H"},   {10, kLevelL, "10-L"}, {10, kLevelH, "10-H"},
    {25, kLevelL, "25-L"}, {25, kLevelH, "25-H"}, {40, kLevelL, "40-L"}, {40, kLevelH, "40-H"},
};

// A web address of length bytes: "https://www.example.com/" and then path words, query keys and
// values of lower-case letters and digits (byte mode with short digit runs), from a fixed seed.
std::string UrlLikeText(std::size_t length);

// The longest prefix of UrlLikeText for which automatic version choice (version 0) at level gives
// exactly version. Throws std::runtime_error when no prefix lands on that version.
std::vector<std::uint8_t> FillingInput(QRCode& encoder, int version, int level);

// 3000 bytes of mixed text: sentences with capitals, digit runs (telephone numbers, dates),
// upper-case alphanumeric codes and UTF-8 Chinese, from a fixed seed.
std::vector<std::uint8_t> MixedText(std::size_t length = 3000);

// Data codewords per block of version 40 (ISO/IEC 18004 Table 9): L 19 blocks of 118 and 6 of
// 119, H 20 blocks of 15 and 61 of 16; 30 error-correction codewords per block at both levels.
inline constexpr int kVersion40EcPerBlock = 30;
inline constexpr int kVersion40DataPerBlock[] = {118, 119, 15, 16};

}  // namespace pelorim::bench
