// SPDX-License-Identifier: MIT
// The window's status line, without Qt: what the last generation made (version and level, mask,
// modules, data bits), whether its saved picture reads back, and why it may not scan; and the
// read-back work itself, handed to a worker thread by the widgets; and the read-back of each file
// Save As writes, with the line its message adds when the file may not scan.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "encoder/qr_code.h"
#include "render/picture.h"
#include "verdict/verdict.h"

namespace pelorim {

// The logo overlay of the preview, as fractions of the preview image: 440 twips square centred on
// the 2300-twip image (its corner 930 twips inside it).
inline constexpr LogoArea kPreviewLogoArea{930.0 / 2300, 930.0 / 2300, 1370.0 / 2300,
                                           1370.0 / 2300};

// Everything the read-back of one generation needs, copied out of the window's state so that it
// can run on another thread. ticket numbers the generation it belongs to.
struct VerdictJob {
  int ticket = 0;
  Symbol symbol;
  std::vector<std::uint8_t> bytes;
  Picture saved_picture;                  // as the save button writes it
  std::shared_ptr<const LogoImage> logo;  // the logo over the preview, if any
  int replaced_characters = 0;
  int code_page = 0;
  std::string text;  // as typed (UTF-8): what a reader should show
};

// Runs on any thread; never throws (a failure is a kUnknown verdict).
Verdict RunVerdictJob(const VerdictJob& job);

// How serious the line is, which its colour shows.
enum class Severity : std::uint8_t {
  kNone,     // nothing decided yet (the read-back runs)
  kOk,       // ✓ and no warning
  kWarning,  // ⚠: a warning, or the read-back could not decide
  kError,    // ✗: it does not read, or no symbol
};

// What the status line shows, all UTF-8: the head (the summary and the verdict's mark, or why
// there is no symbol), the warnings after it, the most serious first, the whole line (head and
// every warning) and the tooltip, which gives every reason in full.
struct StatusLine {
  std::string text;
  std::string tooltip;
  Severity severity = Severity::kNone;
  std::string head;
  std::vector<std::string> warnings;
  std::vector<int> ranks;  // of each warning, as AddWarning was given it
  friend bool operator==(const StatusLine&, const StatusLine&) = default;
};

// The line with as many of its warnings as fit, in order, and "+N" for the N left out: fits says
// whether a text fits the line. The head is always kept.
std::string FittedText(const StatusLine& line, const std::function<bool(const std::string&)>& fits);

// Adds a warning (with its mark) to the line in its place by seriousness (rank 0 the most
// serious, as the verdict's reasons that stop a reading), and to the tooltip.
void AddWarning(StatusLine& line, std::string warning, int rank);

// The line for a symbol: verdict empty while the read-back is running.
StatusLine DescribeSymbolStatus(const Symbol& symbol, const std::optional<Verdict>& verdict);

// What would hold a text that does not fit (besides a larger version, which the failure names):
// a lower level, or else the other encoding, each with the version it takes.
struct FitHint {
  enum class Kind : std::uint8_t { kLevel, kEncoding };
  Kind kind = Kind::kLevel;
  int level = 0;      // kLevel: 1 ... 4
  int version = 0;    // the version that holds it
  bool utf8 = false;  // kEncoding: UTF-8 holds it, else "ANSI"
};
// The line at once when the text did not fit.
StatusLine DescribeFailureStatus(const EncodeFailure& failure,
                                 const std::optional<FitHint>& hint = std::nullopt);

// A reason in the window's words, with its "⚠" ("✗" never: the verdict decides that).
std::string ReasonText(const VerdictReason& reason);

// A file that Save As wrote, as its read-back takes it.
struct WrittenFile {
  enum class Kind : std::uint8_t {
    kPicture,  // PNG, BMP: judged by its pixels as read from the file
    kVector,   // SVG, PDF: judged by its modules, drawn
  };
  Kind kind = Kind::kPicture;
  // kPicture: red, green and blue bytes, row after row, 3 * width bytes a row; empty when the
  // file could not be read.
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
  // Whether the logo went into the file, over the place it takes over the preview.
  bool with_logo = false;
};

// A picture's pixels in the two colours of a symbol: each pixel takes the one of background and
// foreground whose grey (Rec. 601 luma) is nearer its own, as a reader's binarizer divides them.
// Throws std::invalid_argument when rgb holds fewer than 3 * width * height bytes.
Picture TwoColourPicture(std::span<const std::uint8_t> rgb, int width, int height,
                         Colour background, Colour foreground);

// Reads file back against the symbol and bytes of job: a picture file as it is (its logo is in
// its pixels), a vector file as drawn, with logo stretched over it when the file has one. The
// reasons are those of the file: the logo's, the colours', the replaced characters'. Runs on the
// calling thread; never throws (a failure is a kUnknown verdict).
Verdict JudgeWrittenFile(const VerdictJob& job, Colour background, Colour foreground,
                         const WrittenFile& file, const LogoImage* logo);

// What Save As adds to its message: nothing when the file reads back as the symbol; otherwise
// one line, "⚠ 该文件可能无法扫描：" and the reasons' texts, or "读不出" when no reason explains
// it, and "⚠ 无法确认能否扫描" when the read-back could not decide.
std::string WrittenFileWarning(const Verdict& verdict);

}  // namespace pelorim
