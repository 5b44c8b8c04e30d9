// SPDX-License-Identifier: MIT
// Text to the bytes the encoder sees: UTF-8 unchanged, or converted to a legacy code page, as the
// window's "ANSI" choice and the command-line tool's --encoding do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "encoder/segment.h"

namespace pelorim {

inline constexpr int kCodePageUtf8 = 65001;
inline constexpr int kCodePageShiftJis = 932;
inline constexpr int kCodePageGb18030 = 54936;

// AIM ECI assignment numbers of GB 2312 and GB 18030.
inline constexpr int kEciGb2312 = 29;
inline constexpr int kEciGb18030 = 32;

// The code page Windows uses as the "ANSI" code page for a locale name such as "zh_CN.UTF-8",
// "ja_JP" or "C": zh_CN/zh_SG 936, zh_TW/zh_HK/zh_MO 950, ja 932, ko 949, Cyrillic languages 1251,
// Central European 1250, Greek 1253, Turkish 1254, Hebrew 1255, Arabic 1256, Baltic 1257,
// Vietnamese 1258, Thai 874, every other 1252.
int AnsiCodePageForLocale(std::string_view locale);

// The "ANSI" code page of this process: PELORIM_ANSI_CODEPAGE when it names a supported code page
// (a number or a name), else the one of the locale (LC_ALL, LC_CTYPE, LANG in that order).
int SystemAnsiCodePage();

// SystemAnsiCodePage with what a front end tells its user about the choice.
struct AnsiCodePageChoice {
  int code_page = 1252;
  // When PELORIM_ANSI_CODEPAGE is set but names no supported code page: one line (no line break)
  // naming the value and the locale's code page used instead. Empty otherwise.
  std::string warning;
};
AnsiCodePageChoice ChooseAnsiCodePage();

// The most bytes of text, before conversion to code_page, that any symbol can hold. Version 40-L
// holds 7089 digits (ISO/IEC 18004 Table 7), the fewest bits per byte of any mode; converting
// from UTF-8 turns at most four bytes (one character, or one byte that is not UTF-8) into at least
// one byte. A longer text fits no symbol, so a reader may stop after this many bytes plus one.
inline constexpr std::size_t kMostDigitsInASymbol = 7089;
inline constexpr std::size_t LongestFittingText(int code_page) {
  return code_page == kCodePageUtf8 ? kMostDigitsInASymbol : 4 * kMostDigitsInASymbol;
}

// A code page from a number ("936") or a name ("gbk", "shift_jis", "cp1252", "utf-8", ...);
// std::nullopt when it is unknown or unsupported. "ansi" is not resolved here.
std::optional<int> CodePageFromName(std::string_view name);

// The AIM ECI assignment number of the text in code_page (ISO 8859 parts 3 ... 18, Shift JIS
// 20, Windows-1250/1251/1252/1256 21 ... 24, UTF-8 26, US-ASCII 27, Big5 28, EUC-KR 30,
// GB 18030 32, ...); std::nullopt for a code page with none, such as GBK 936 (a superset of
// GB 2312, assignment 29) or the Korean 949.
std::optional<int> EciOfCodePage(int code_page);

// The ECI assignment number to write before utf8 converted to code_page: EciOfCodePage's, except
// that GB 18030 text whose every character lies in GB 2312 gets GB 2312's 29 (its bytes are the
// same in both), since most readers do not know 32. std::nullopt for a code page with none.
std::optional<int> EciOfText(std::string_view utf8, int code_page);

// Whether a character of code_page can take more than one byte: UTF-8, Shift JIS 932, GBK 936,
// UHC 949, Big5 950, EUC-JP 51932, EUC-KR 51949 and GB 18030 54936.
bool IsMultiByteCodePage(int code_page);

// Which bytes of text in code_page start a character: one entry per byte, 1 where a character
// starts and 0 on the later bytes of a character of several, reading from the first byte by the
// lead and trail byte ranges of the code page (GB 18030 also by its four-byte sequences). A lead
// byte not followed by a byte that can end its character is a character of its own; in Shift JIS
// a lead byte takes the byte after it whatever it is, as the encoder reads it. Every byte starts
// one in a single-byte code page.
std::vector<std::uint8_t> CharacterStarts(std::span<const std::uint8_t> text, int code_page);

// True for the code pages ConvertFromUtf8 can produce.
bool IsSupportedCodePage(int code_page);

// Converts UTF-8 text to code_page. Characters the code page lacks, and bytes that are not valid
// UTF-8, become "?". kCodePageUtf8 returns the bytes unchanged. Throws std::invalid_argument for
// an unsupported code page.
std::vector<std::uint8_t> ConvertFromUtf8(std::string_view utf8, int code_page);

// The same bytes as ConvertFromUtf8, and how many "?" stand for characters the code page lacks or
// broken UTF-8.
struct ConvertedText {
  std::vector<std::uint8_t> bytes;
  int replaced = 0;
};
ConvertedText ConvertText(std::string_view utf8, int code_page);

// Kanji mode is only for Shift JIS text.
inline KanjiMode KanjiModeFor(int code_page) {
  return code_page == kCodePageShiftJis ? KanjiMode::kShiftJis : KanjiMode::kOff;
}

}  // namespace pelorim
