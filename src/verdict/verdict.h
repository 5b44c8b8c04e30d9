// SPDX-License-Identifier: MIT
// "Will it scan?": a finished symbol's picture read back with two independent readers (zxing-cpp
// and zbar, in the programs pelorim-read and pelorim-read-zbar, a process of its own for each
// reader, started once for the pictures it reads together) and compared with
// the bytes that went in and the text that was typed, also in a degraded copy (printed or shrunk);
// and the reasons a phone may fail to read it, which cost no decoding: modules too small in the
// picture, too little contrast, light modules on a dark background, a translucent foreground,
// characters the code page lacked, a logo laid over too much of a block.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "encoder/qr_code.h"
#include "encoder/symbol_kind.h"
#include "render/picture.h"

namespace pelorim {

enum class Readability : std::uint8_t {
  kReadable,    // a reader returned exactly the bytes encoded
  kUnreadable,  // the readers found no symbol, or other bytes; or the modules are smaller than a
                // pixel
  kUnknown,     // a reader failed, crashed, could not be started or took longer than allowed, and
                // none read the bytes; or no reader reads the kind of symbol
};

// The readers, in the order the verdict lists them.
enum class ReaderName : std::uint8_t { kZxing = 0, kZbar = 1 };
inline constexpr ReaderName kReaders[] = {ReaderName::kZxing, ReaderName::kZbar};
// "zxing", "zbar".
const char* ReaderNameText(ReaderName reader);

// The kind of symbol in the picture (encoder/symbol_kind.h) decides the readers: zxing-cpp and zbar
// read QR Code symbols, zxing-cpp alone Micro QR Code, and neither reader of Debian 12 rMQR, whose
// verdict is always kUnknown.

// How the picture's size was chosen, which decides what a too-small module suggests.
enum class SizeChoiceKind : std::uint8_t {
  kWindowSizes,  // one of kWindowPictureSizes: the smallest of them that gives 2 pixels a module
  kFreeSize,     // any side (--size): the smallest side that gives 2 pixels a module
  kScale,        // whole pixels a module (--scale): 2
  kVector,       // drawn without pixels (svg, text): module size is not a concern
};

// The four picture sizes the window offers, in the list's order.
inline constexpr int kWindowPictureSizes[] = {128, 200, 256, 512};

// A file without pixels of its own (a vector or a text form) cannot be read back as it is, so it
// is judged by the same modules drawn at this many pixels a module with a light margin of this
// many modules.
inline constexpr int kDrawnReadBackScale = 4;
inline constexpr int kDrawnReadBackMargin = 4;

// A rectangle as fractions (0 ... 1) of the picture's width and height.
struct LogoArea {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
};

// A logo picture as the reader sees it, row after row: grey levels, and where it hides what lies
// under it (transparent pixels show the symbol).
struct LogoImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> grey;    // 0 black ... 255 white
  std::vector<std::uint8_t> opaque;  // 1 opaque, 0 transparent
};

struct VerdictRequest {
  const Symbol* symbol = nullptr;       // required
  std::span<const std::uint8_t> bytes;  // what was encoded
  const Picture* picture = nullptr;     // the picture as written; nullptr: nothing to decode
  int margin_modules = 2;               // the light margin drawn around the symbol
  SizeChoiceKind size_kind = SizeChoiceKind::kWindowSizes;
  Colour background = kWhite;
  Colour foreground = kBlack;
  // The foreground's opacity in the file, 255 opaque: below 255 the page shows through the dark
  // modules, and the picture is judged laid over a white and over a black page. (A transparent
  // background is taken as meant to show a light page: its colour is judged as it is.)
  std::uint8_t foreground_alpha = 255;
  std::optional<LogoArea> logo;           // laid over the picture, as the preview shows it
  const LogoImage* logo_image = nullptr;  // stretched over logo; nullptr: the background colour
  int replaced_characters = 0;            // characters that became "?" in conversion
  int code_page = 65001;
  int eci = kNoEci;  // the ECI designator before the data, if any
  // The text that was typed (UTF-8), compared with the text each reader shows for the bytes;
  // std::nullopt: bytes only.
  std::optional<std::string> text;
  SymbolKind symbol_kind = SymbolKind::kQr;
  // Whether a picture that reads is read again as a degraded copy (DegradedCopy), which decides
  // kSmallMargin.
  bool read_degraded = true;
  std::chrono::milliseconds decode_limit{2000};  // for each read; the reader is stopped then
};

// One explanation. Only the fields of its kind are set.
struct VerdictReason {
  enum class Kind : std::uint8_t {
    kModulesTooSmall,     // pixels_per_module < 2; suggested_size / suggested_scale says what helps
    kLowContrast,         // contrast < 3:1
    kLightOnDark,         // the foreground is lighter than the background
    kReplacedCharacters,  // replaced characters of code_page became "?"
    kLogo,                // the logo's share of modules and its worst block
    // foreground_alpha < 255 fades the dark modules over a white or a black page below 4.5:1
    // (contrast_over_white, contrast_over_black)
    kTranslucentForeground,
    // The bytes read back but a reader shows another text than the one typed (readers: a bit
    // for each ReaderName that does; code_page and eci say how the text was encoded).
    kTextShown,
    // The picture reads, but no reader reads its degraded copy: printed or shrunk it may fail.
    // suggested_size (size_kind) names a picture size whose degraded copy reads, 0 for none.
    kSmallMargin,
  };
  Kind kind = Kind::kModulesTooSmall;
  double pixels_per_module = 0;
  int picture_size = 0;  // the picture's side in pixels
  SizeChoiceKind size_kind = SizeChoiceKind::kWindowSizes;
  // What gives 2 pixels a module: a window size or a side (kFreeSize), or a scale (kScale); 0
  // when none of the window's sizes does.
  int suggested_size = 0;
  double contrast = 0;  // WCAG ratio, 1 ... 21
  int replaced_characters = 0;
  int code_page = 0;
  double covered_share = 0;  // of the symbol's modules, 0 ... 1
  int worst_block = 0;       // 1-based, in the order of the codeword interleaving
  int touched_codewords = 0;
  int correctable_codewords = 0;  // half the block's error-correction codewords
  bool beyond_correction = false;
  int foreground_alpha = 255;
  double contrast_over_white = 0;  // the dark modules as seen against the light ones
  double contrast_over_black = 0;
  unsigned readers = 0;  // kTextShown: bit 1 << ReaderName
  int eci = kNoEci;      // kTextShown

  friend bool operator==(const VerdictReason&, const VerdictReason&) = default;
};

// What one reader made of the symbol.
struct ReaderVerdict {
  ReaderName reader = ReaderName::kZxing;
  bool applicable = true;  // false: this reader does not read this kind of symbol
  Readability readability = Readability::kUnknown;
  std::string detail;  // English: why it failed or what it returned instead; empty when it read
  // The text the reader shows for the bytes it read (UTF-8, with its own charset handling): what
  // a phone app built on it would show. Empty unless readability is kReadable.
  std::string text_shown;
  // Its degraded copy: kReadable, kUnreadable, or kUnknown when it was not read (the picture did
  // not read, the request asked for none) or the reader failed on it.
  Readability degraded = Readability::kUnknown;
  // A symbol of a Structured Append sequence, as the reader saw it.
  struct Sequence {
    int index = 0;   // 0-based
    int count = 0;   // symbols in the sequence
    std::string id;  // the parity data, as the reader gives it
    friend bool operator==(const Sequence&, const Sequence&) = default;
  };
  std::optional<Sequence> sequence;
};

struct Verdict {
  Readability readability = Readability::kUnknown;
  std::vector<VerdictReason> reasons;
  // English: why the readers failed or what they returned instead, or why no reader was asked;
  // the readers' details joined ("zxing: ...; zbar: ...") unless they say the same.
  std::string detail;
  std::vector<ReaderVerdict> readers;  // one per reader of kReaders, when the picture was read
};

// WCAG 2 relative luminance of an sRGB colour, 0 (black) ... 1 (white).
double RelativeLuminance(Colour colour);
// WCAG 2 contrast ratio of two colours, 1 ... 21, the same whichever comes first.
double ContrastRatio(Colour a, Colour b);

// For each of the symbol's codewords in interleaved order, the block it belongs to (0-based),
// and for each module (row after row, x fastest) the codeword it carries, -1 for function
// patterns, format and version areas and remainder bits. Follows the zig-zag placement of
// ISO/IEC 18004, 7.7.3 over the encoder's function-pattern layout.
struct CodewordMap {
  int size = 0;
  std::vector<int> module_codeword;  // size * size
  std::vector<int> codeword_block;   // CodewordCount(version)
  std::vector<int> block_ec;         // per block: error-correction codewords
};
CodewordMap MapCodewords(int version, int level);

// The reasons alone, without decoding: cheap enough for every symbol.
// Throws std::invalid_argument without a symbol, with a margin below 0 or above 1000 modules, or
// with a logo area that is not finite (NaN or infinite).
std::vector<VerdictReason> ExplainSymbol(const VerdictRequest& request);

// Decodes request.picture (and, with a logo, the picture with the logo laid over it; with a
// translucent foreground, each laid over a white and over a black page) with each reader that
// reads the kind of symbol, in parallel, and adds the reasons. A reader reads the symbol when it
// returns the bytes of every one of those pictures; the symbol is kReadable when one reader does,
// else kUnknown when a reader could not tell, else kUnreadable. When it reads, the degraded copy
// of request.picture is read too (kSmallMargin when no reader reads it), and the text each reader
// shows is compared with request.text (kTextShown). A picture with less than one pixel a module
// is kUnreadable without decoding ("modules smaller than a pixel"). Each reader reads its pictures
// (the first reader that reads the kind of symbol the degraded copy with them) with one start of
// its program, stopped when a picture takes longer than request.decode_limit; a reader that fails,
// crashes, is stopped, gives a malformed answer or cannot be found is kUnknown (from the picture
// it failed on), its detail saying which, and takes no other reader's answer with it. Without a
// picture the readability is kUnknown. Throws std::invalid_argument where ExplainSymbol does and
// for a picture without pixels or with fewer than width x height of them; never otherwise.
Verdict JudgeSymbol(const VerdictRequest& request);

namespace detail {
// The reader program each reader runs in.
struct ReaderPrograms {
  std::filesystem::path zxing;
  std::filesystem::path zbar;
};
// JudgeSymbol with the given reader programs in place of pelorim-read: for tests of readers that
// misbehave.
Verdict JudgeSymbolWithReaders(const VerdictRequest& request, const ReaderPrograms& readers);
// The same program for both readers.
Verdict JudgeSymbolWithReader(const VerdictRequest& request, const std::filesystem::path& reader);

// One grey picture (picture->width x picture->height) the reader is given.
struct SeenPicture {
  std::vector<std::uint8_t> grey;
  const char* page = nullptr;  // "a white page", "a black page"; nullptr: as it is
  bool with_logo = false;
};
// The pictures JudgeSymbol hands the reader, in the order it reads them: for each page (none for
// an opaque foreground; white, then black) the picture alone, then with the logo laid over it.
// Throws std::invalid_argument where JudgeSymbol does.
std::vector<SeenPicture> SeenPictures(const VerdictRequest& request);
}  // namespace detail

// The picture with the logo area filled with the background colour: what a reader sees of the
// symbol where an opaque logo covers it. Throws std::invalid_argument for a logo area that is not
// finite or a picture without pixels or with fewer than width x height of them.
Picture WithLogoErased(const Picture& picture, const LogoArea& logo);

// How a text was encoded, in English: "GBK without ECI", "GB 18030 under ECI 32", "code page 1252
// without ECI".
std::string TextEncodingName(int code_page, int eci);

// English, one clause each, for the command-line tool.
std::string DescribeReason(const VerdictReason& reason);

}  // namespace pelorim
