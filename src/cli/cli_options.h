// SPDX-License-Identifier: MIT
// The command line of pelorim-cli: the options, their defaults (the window's) and the parser, a
// pure function of the argument strings.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/payload_options.h"
#include "encoder/qr_code.h"
#include "encoder/rmqr.h"
#include "generation/text_encoding.h"
#include "render/picture.h"

namespace pelorim::cli {

// txt: modules as 1 and 0; utf8 and utf8i: block characters for a dark and a light terminal;
// ascii: "##" and "  "; ansi: background colour escapes.
enum class FileType { kBmp, kPng, kSvg, kTxt, kUtf8, kUtf8Inverse, kAscii, kAnsi, kEps, kPdf };

// Whether the type is text for a terminal or a text file (standard output allowed in a batch).
constexpr bool IsTextType(FileType type) {
  return type == FileType::kTxt || type == FileType::kUtf8 || type == FileType::kUtf8Inverse ||
         type == FileType::kAscii || type == FileType::kAnsi;
}

enum class Action { kEncode, kHelp, kVersion };

// Largest --scale, --margin and --size, and the largest side in pixels of a bmp or png picture
// (8192 x 8192 x 3 bytes is 192 MiB of BMP).
inline constexpr int kMaxScale = 100;
inline constexpr int kMaxMargin = 100;
inline constexpr int kMaxPixelSide = 8192;
inline constexpr int kMaxJobs = 1024;
// The largest --first-line: line numbers stay well inside a long long.
inline constexpr int kMaxFirstLine = 2000000000;
inline constexpr int kMaxDpi = 100000;

// An output FILE of --batch cut at its placeholder "%d" or "%0Nd": prefix, the line number written
// with at least width digits (zero-padded), suffix.
struct OutputPattern {
  std::string prefix;
  int width = 0;
  std::string suffix;
  friend bool operator==(const OutputPattern&, const OutputPattern&) = default;
};

struct Options {
  Action action = Action::kEncode;
  int version = 0;  // 0 automatic, else 1 ... VersionCount(symbol): 1 ... 40 for QR
  int level = kLevelH;
  // The kind of symbol: from --symbol, or from a version that names it ("M2", "R7x43").
  SymbolKind symbol = SymbolKind::kQr;
  // Whether -l was given. Without it QR gets level H, Micro QR Code and rMQR the highest level
  // their symbol has that still holds the data.
  bool level_given = false;
  // --rmqr-height: the greatest height (7 ... 17) of the size an rMQR symbol gets with -V auto.
  std::optional<int> rmqr_height;
  int mask = -1;      // -1 automatic (pattern 0), 0 ... 7, kMaskEvaluate lowest penalty
  bool ansi = false;  // --encoding ansi: the code page is the system's, found when running
  int code_page = kCodePageUtf8;
  std::string output = "-";  // "-" standard output
  FileType type = FileType::kTxt;
  int scale = 8;
  std::optional<int> size;  // bmp and png only: the window's saved picture of size x size
  int margin = 2;
  Colour foreground = kBlack;
  Colour background = kWhite;
  std::uint8_t foreground_alpha = 255;  // png and svg only below 255
  std::uint8_t background_alpha = 255;
  std::optional<int> dpi;  // --dpi: png pHYs, bmp pixels per metre
  bool info = false;
  bool eci = false;     // --eci: an ECI designator of the encoding before the data
  bool verify = false;  // read back what was written
  // --verify=text: also the text each reader shows for the bytes must be the text given
  bool verify_text = false;
  bool batch = false;
  int first_line = 1;  // --batch: the number of the first line
  int jobs = 0;        // --batch threads; 0 every processor this process may run on
  // TEXT, or with --batch the FILE of lines ("-" standard input); std::nullopt: standard input.
  std::optional<std::string> input;
  std::optional<std::string> read;  // --read FILE: one symbol's text from FILE, bytes unchanged
  std::optional<OutputPattern> pattern;  // --batch or --split with an output file
  // --split: kSplitAuto (encoder/structured_append.h) or 2 ... 16 symbols of a Structured Append
  // sequence; std::nullopt one symbol.
  std::optional<int> split;
  PayloadOptions payload;  // --wifi, --vcard, ..., --epc and their fields; --csv
};

struct UsageError {
  std::string message;  // one line, without the program's name
};

using ParseResult = std::variant<Options, UsageError>;

// Parses the arguments after the program's name. Never throws for any input.
ParseResult ParseOptions(const std::vector<std::string>& arguments);

// Cuts a --batch FILE at its one "%d" or "%0Nd" (N 1 ... 9); std::nullopt when it holds none or
// more than one. Every other "%" is part of the name.
std::optional<OutputPattern> ParseOutputPattern(std::string_view file);

// The file name for a line number (from 1).
std::string OutputFileName(const OutputPattern& pattern, long long line);

// The payload options (payload_options.cpp). FinishPayloadOptions checks them against the
// others once all are parsed (level_given: -l was given), sets the level of --epc and, outside
// --batch, builds the payload into input; an error message or empty.
std::string FinishPayloadOptions(Options& options, bool level_given);
// Why a symbol of this level and version cannot carry the payload (an EPC transfer needs level M
// and version 13 at most), or std::nullopt.
std::optional<std::string> PayloadSymbolProblem(const Options& options, int level, int version);
// The --info line with "payload" (the payload's kind) first, when a payload option made it.
std::string InfoWithPayload(std::string info, const Options& options);

// What --help prints.
std::string HelpText();

}  // namespace pelorim::cli
