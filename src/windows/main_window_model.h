// SPDX-License-Identifier: MIT
// The main window's state and handler logic, free of any widget: the option lists' positions,
// the value texts for picture size and colours, the kept picture that the save button writes,
// and the one generation routine that every change ends in. The widgets only forward events to
// it and show what it holds.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "encoder/qr_code.h"
#include "generation/generation.h"
#include "render/picture.h"
#include "verdict/verdict.h"
#include "windows/status_line.h"
#include "windows/window_title.h"

namespace pelorim {

inline constexpr std::string_view kDefaultText = "https://example.com/";

// Messages of the save button.
inline constexpr std::string_view kSavedMessage = "OK！生成的二维码图片已成功保存到程序当前目录中";
// The line the save button's message adds while a logo is shown.
inline constexpr std::string_view kSavedWithoutLogoNote =
    "注意：保存的图片不含 Logo，另存为 可以包含 Logo";
inline constexpr std::string_view kSaveErrorPrefix = "保存图片时出现错误：";
// When the program's folder cannot be written the picture goes to the user's pictures folder,
// and the message names it: this text, then the folder.
inline constexpr std::string_view kSavedToFolderMessage = "OK！生成的二维码图片已成功保存到 ";

// The picture sizes: item text and the outer size of the full-size surface in twips,
// (N + 2) x 15 for an N x N choice (15 twips per pixel at 96 dpi).
struct SizeChoice {
  std::string_view item;
  int surface_size_twips;
};
inline constexpr std::array<SizeChoice, 4> kSizeChoices{{
    {"128x128", 1950},
    {"200x200", 3030},
    {"256x256", 3870},
    {"512x512", 7710},
}};
inline constexpr std::string_view kDefaultSizeItem = "200x200";
inline constexpr std::string_view kDefaultSurfaceSizeTwipsText = "3030";

// The background colours are the shared list kBackgroundColours (generation/named_colours.h); the
// value text of one is ColourText of its 0x00BBGGRR value.
inline constexpr std::string_view kDefaultBackgroundItem = "白色";
inline constexpr std::string_view kDefaultBackgroundText = "&HFFFFFF";
inline constexpr std::string_view kDefaultForegroundText = "&H000000";

// The four option lists, in the order the generation routine checks them.
enum class OptionList : int { kVersion = 0, kLevel = 1, kMask = 2, kEncoding = 3 };
inline constexpr int kOptionListCount = 4;

// The items of a list, in order: version "自动", "1" ... "40"; level "L - 7%" ... "H - 30%";
// mask "自动", "0" ... "7"; encoding "ANSI", "UTF-8".
std::vector<std::string> OptionItems(OptionList list);
// Position selected at load: version 0, level 3 (H), mask 0, encoding 1 (UTF-8).
int DefaultPosition(OptionList list);

// The number conversion the value texts are read with (the Basic-style one of the original
// program, so that the texts stay readable state with the same meaning): optional blanks, then
// decimal digits with an optional sign, or "&H" and 1 to 8 hexadecimal digits (two's complement in
// 32 bits, so
// "&HFFFFFFFF" is -1). std::nullopt for anything else or a decimal outside 32 bits.
std::optional<std::int32_t> ParseNumberText(std::string_view text);

// "&H" and the last six characters of "000000" followed by the upper-case hexadecimal form of
// colour: 0 gives "&H000000", 0xFF8040 "&HFF8040".
std::string ColourText(std::uint32_t colour);

// The description that follows kSaveErrorPrefix when the text did not fit.
std::string DescribeDoesNotFit(const EncodeFailure& failure);

// Whether the save button may write into folder: false for a folder under one of the system's
// own trees (/usr, /bin, /sbin, /lib*, /etc, /boot, /opt), even for root, whose permission checks
// would let it through; otherwise whether the folder grants write access (access(2), which also
// says no for a read-only file system).
bool ProgramFolderIsWritable(const std::filesystem::path& folder);

struct SaveResult {
  bool saved = false;
  std::string message;  // the message box text
  std::filesystem::path path;
};

// Where the logo lies over a picture of side x side pixels, as it lies over the preview: a
// square of 440 twips at 930 twips from the corner of the 2300-twip preview image, in the same
// proportions.
struct LogoPlace {
  double left = 0;
  double top = 0;
  double side = 0;
};
LogoPlace LogoPlaceOver(double side);

// Why a logo file that names a picture was not laid over the preview; the logo shown before stays.
struct LogoRefusal {
  enum class Reason : std::uint8_t {
    kFileTooLarge,   // more than kLogoFileLimitBytes
    kTooManyPixels,  // more than kLogoPixelLimit: width x height
    kTooSlow,        // decoding took longer than kLogoDecodeTimeLimitMs and was stopped
    kDecoderFailed,  // the decoder program ended without an answer
    kNoDecoder,      // the decoder program could not be started
    kMissing,        // no file of that name (said once typing has paused)
    kNotPicture,     // a file, but no picture the loader takes
  };
  Reason reason = Reason::kDecoderFailed;
  int width = 0;
  int height = 0;
};

// The refusal in the window's words, with its "⚠".
std::string LogoRefusalText(const LogoRefusal& refusal);

class MainWindowModel {
 public:
  // program_folder: where saved pictures go. ansi_code_page: the code page of the "ANSI" choice.
  MainWindowModel(std::filesystem::path program_folder, int ansi_code_page);

  // The handlers. Each one that changes an input ends in Regenerate().
  void SetText(std::string utf8_text);
  // A list item chosen (also when it was already selected); position -1 ... items - 1.
  void SelectPosition(OptionList list, int position);
  // The size list's text after a click: sets the picture size when it names one of the sizes.
  void ChooseSize(std::string_view item);
  // The background list's text after a click: sets the colour when it names one.
  void ChooseBackground(std::string_view name);
  // The colour dialog's result: the chosen colour, or std::nullopt for Cancel, which keeps the
  // dialog's previous colour. Writes the foreground text.
  void ApplyDialogColour(std::optional<Colour> chosen);

  // The generation routine: returns at once unless every list has a selection; otherwise
  // converts the text, encodes it and replaces the preview and the kept picture.
  void Regenerate();

  // Writes the kept picture as a 24-bit BMP "二维码" + size item + ".BMP" in the program's
  // folder, replacing an older file through a temporary file. When that folder cannot be written
  // (ProgramFolderIsWritable) and fallback_folder is given, the same file goes there instead (the
  // folder is created when missing) and the message names it. When the saved picture may not
  // scan, the message adds the line Save As adds (WrittenFileWarning); while a logo is shown, it
  // adds kSavedWithoutLogoNote. A successful save consumes the kept picture. Never throws; the
  // result's message says what happened.
  SaveResult Save(const std::filesystem::path& fallback_folder = {});

  const std::string& text() const { return text_; }
  int position(OptionList list) const { return positions_[static_cast<int>(list)]; }
  const std::string& size_item() const { return size_item_; }
  const std::string& background_item() const { return background_item_; }
  const std::string& surface_size_twips_text() const { return surface_size_twips_text_; }
  const std::string& background_text() const { return background_text_; }
  const std::string& foreground_text() const { return foreground_text_; }
  Colour dialog_colour() const { return dialog_colour_; }
  const std::filesystem::path& program_folder() const { return program_folder_; }
  // Where the save button writes: the program's folder, or fallback_folder when the program's
  // folder cannot be written and a fallback is given.
  std::filesystem::path SavePath(const std::filesystem::path& fallback_folder = {}) const;

  // The symbol picture at one pixel per module with its margin; empty before the first run and
  // when the text did not fit.
  const std::optional<Picture>& preview() const { return preview_; }
  // The preview stretched (nearest neighbour) to side x side pixels, so that every module stays
  // solid at any screen scale; empty when there is no preview. side 1 ... kMaxScaledSide.
  std::optional<Picture> PreviewAt(int side) const;
  // The picture the save button would write for the current inputs, also after a save consumed
  // the kept picture; empty when there is no symbol.
  std::optional<Picture> PictureToExport() const;
  // Whether there is a symbol to export (the text fits).
  bool HasSymbol() const { return preview_.has_value(); }
  // The size choice's side in pixels (200 for "200x200").
  int saved_side() const { return saved_side_; }

  // What the save button writes; empty when the text did not fit or after a save.
  const std::optional<Picture>& kept_picture() const { return kept_picture_; }
  const std::optional<EncodeFailure>& last_failure() const { return last_failure_; }
  // Runs of the generation routine that got past the readiness check.
  int generation_runs() const { return generation_runs_; }

  // The read-back. Every generation that makes a symbol, and every change of the logo, makes a
  // new job with a higher ticket; the widgets take the latest whenever no read-back runs, run it
  // off the user-interface thread (RunVerdictJob) and hand the result back. A verdict whose
  // ticket is not the latest one is for an older symbol and is discarded. nullptr when there is
  // no job or it was taken already.
  std::shared_ptr<const VerdictJob> TakeVerdictJob();
  // True when the verdict was for the latest symbol and is now shown.
  bool AcceptVerdict(int ticket, Verdict verdict);
  // The logo over the preview, nullptr for none: the read-back then also reads the symbol with
  // it laid over. The symbol is not rebuilt.
  void SetLogo(std::shared_ptr<const LogoImage> logo);
  // A logo refused: the status line says why (its text, and first in its tooltip) until the
  // next logo is set or removed, the next generation or ClearLogoRefusal.
  void RefuseLogo(const LogoRefusal& refusal) { logo_refusal_ = refusal; }
  void ClearLogoRefusal() { logo_refusal_.reset(); }
  // A note of what the window changed by itself (the encoding a payload needs): the status line
  // shows it after the symbol's summary, until the next generation.
  void SetNotice(std::string notice) { notice_ = std::move(notice); }
  // The text box cut a paste at limit characters: the status line says so until the next text.
  void NoteTruncated(int limit) { truncated_at_ = limit; }
  // The status line for the latest run: the symbol and its verdict, or why there is none.
  StatusLine status_line() const;
  int discarded_verdicts() const { return discarded_verdicts_; }

  // What Save As adds to its message for a file it wrote for the current symbol: empty when the
  // file reads back as the symbol, else WrittenFileWarning. The file is read on the calling
  // thread: a 512 x 512 picture takes a few milliseconds. Empty without a symbol.
  std::string CheckWrittenFile(const WrittenFile& file) const;

 private:
  void NewVerdictJob(const Generation& generation, int code_page);
  // For a text that did not fit at request's level and encoding: the highest lower level that
  // holds it, else the other encoding (without characters lost to it), at any version.
  std::optional<FitHint> HintFor(const GenerationRequest& request);

  std::filesystem::path program_folder_;
  int ansi_code_page_;
  std::optional<QRCode> encoder_;  // created on the first run that encodes
  std::string text_{kDefaultText};
  std::array<int, kOptionListCount> positions_{-1, -1, -1, -1};
  std::string size_item_{kDefaultSizeItem};
  std::string background_item_{kDefaultBackgroundItem};
  // The size and the colours are kept as the texts the handlers write ("3030" twips,
  // "&HFFFFFF") and parsed on every run, because those texts are the window's readable state.
  std::string surface_size_twips_text_{kDefaultSurfaceSizeTwipsText};
  std::string background_text_{kDefaultBackgroundText};
  std::string foreground_text_{kDefaultForegroundText};
  Colour dialog_colour_ = kBlack;  // the colour dialog opens on it, as the foreground
  std::optional<Picture> preview_;
  std::optional<Picture> kept_picture_;
  std::optional<EncodeFailure> last_failure_;
  std::optional<FitHint> fit_hint_;  // what would hold the text of last_failure_
  std::optional<int> truncated_at_;
  int generation_runs_ = 0;
  std::shared_ptr<const LogoImage> logo_;
  std::optional<LogoRefusal> logo_refusal_;
  std::string notice_;
  int verdict_ticket_ = 0;
  std::shared_ptr<VerdictJob> latest_job_;  // empty when the last run made no symbol
  bool job_taken_ = false;
  std::optional<Verdict> verdict_;  // for latest_job_, once it is back
  int discarded_verdicts_ = 0;
  int saved_side_ = 200;
};

}  // namespace pelorim
