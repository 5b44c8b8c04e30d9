// SPDX-License-Identifier: MIT
#include "windows/main_window_model.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <exception>
#include <limits>
#include <system_error>
#include <utility>

#include "generation/generation.h"
#include "generation/named_colours.h"
#include "generation/text_encoding.h"
#include "render/atomic_file.h"
#include "render/image_files.h"
#include "render/scaling.h"
#include "windows/bgr_colour.h"
#include "windows/logo_file.h"
#include "windows/payload_forms.h"

namespace pelorim {

namespace {

// 15 twips per pixel at 96 dots per inch; the surface has a one-pixel border on each side.
constexpr int kTwipsPerPixel = 15;
constexpr int kSurfaceBorderPixels = 2;

// The char8_t string tells std::filesystem that the bytes are UTF-8, so the Chinese file name does
// not depend on how plain char strings are read.
std::filesystem::path PathFromUtf8(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8FromPath(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// Reads into an unsigned value so that eight digits with the top bit set still fit, then casts to
// get the two's complement meaning: "FFFFFFFF" becomes -1. The limit of eight digits rules out
// overflow, and from_chars takes no sign for an unsigned type.
std::optional<std::int32_t> ParseHex(std::string_view digits) {
  if (digits.empty() || digits.size() > 8) return std::nullopt;
  std::uint32_t value = 0;
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
  // The end must be the end of the text: "12G" stops at the G and is refused rather than read as
  // 0x12.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

}  // namespace

// The order of the items is a contract with Regenerate, which computes the encoder's arguments
// from bare positions. Inserting or moving an item here means changing that arithmetic and
// DefaultPosition as well.
std::vector<std::string> OptionItems(OptionList list) {
  std::vector<std::string> items;
  switch (list) {
    case OptionList::kVersion:
      items.emplace_back("自动");
      for (int version = 1; version <= 40; ++version)
        items.push_back(std::to_string(version));
      break;
    case OptionList::kLevel:
      items = {"L - 7%", "M - 15%", "Q - 25%", "H - 30%"};
      break;
    case OptionList::kMask:
      items.emplace_back("自动");
      for (int mask = 0; mask <= 7; ++mask)
        items.push_back(std::to_string(mask));
      break;
    case OptionList::kEncoding:
      items = {"ANSI", "UTF-8"};
      break;
  }
  return items;
}

// The model does not apply these itself: its positions start at -1, and Regenerate does nothing
// until SelectPosition has given all four lists a position.
int DefaultPosition(OptionList list) {
  switch (list) {
    case OptionList::kLevel:
      return 3;
    case OptionList::kEncoding:
      return 1;
    case OptionList::kVersion:
    case OptionList::kMask:
      break;
  }
  return 0;
}

std::optional<std::int32_t> ParseNumberText(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
    text.remove_suffix(1);
  // Blanks are gone by now, so the prefix is looked for at the very start. A sign before "&H" is
  // therefore refused: "-&H10" falls through to the decimal branch and fails at the "&".
  if (text.size() >= 2 && text[0] == '&' && (text[1] == 'H' || text[1] == 'h')) {
    return ParseHex(text.substr(2));
  }
  // std::from_chars accepts a leading minus but not a plus, so the plus is taken off here.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A lone "+" is empty by now, and "30x" leaves end short of the text's end; both give
  // std::nullopt, as does a number outside 32 bits.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

std::string ColourText(std::uint32_t colour) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  // The loop runs at least once so that 0 still yields the digit "0". It takes the lowest four
  // bits first and puts each digit in front of those already found.
  do {
    hex.insert(hex.begin(), kDigits[colour & 0xF]);
    colour >>= 4;
  } while (colour != 0);
  // For 0x80FF, hex is "80FF", padded is "00000080FF" and the last six characters give "&H0080FF".
  // A value above 24 bits loses its upper digits in the same cut.
  const std::string padded = "000000" + hex;
  return "&H" + padded.substr(padded.size() - 6);
}

std::string DescribeDoesNotFit(const EncodeFailure& failure) {
  const std::string level(1, LevelLetter(failure.level));
  if (failure.reason == EncodeFailure::Reason::kNegativeVersion) {
    return "没有生成二维码，无法保存";
  }
  std::string text = "文本太长，";
  // A version from 1 to 40 was picked by the user and is named in the message. Any other value
  // that gets here, such as 0 for the automatic choice, means the level alone is to blame.
  if (failure.requested_version >= 1 && failure.requested_version <= 40) {
    text += "所选的二维码版本 " + std::to_string(failure.requested_version) + " 和容错级别 " +
            level + " 容纳不下，没有生成二维码";
  } else {
    text += "在容错级别 " + level + " 下任何二维码版本都容纳不下，没有生成二维码";
  }
  // A positive number means a larger version would hold the text at this level, so it is
  // suggested. Otherwise the advice is to shorten the text or lower the level.
  if (failure.smallest_fitting_version > 0) {
    text += "（请选择版本 " + std::to_string(failure.smallest_fitting_version) +
            " 或更高、“自动”或更低的容错级别）";
  } else {
    text += "（请缩短文本或选择更低的容错级别）";
  }
  return text;
}

MainWindowModel::MainWindowModel(std::filesystem::path program_folder, int ansi_code_page)
    : program_folder_(std::move(program_folder)), ansi_code_page_(ansi_code_page) {}

void MainWindowModel::SetText(std::string utf8_text) {
  // The truncation note belongs to the text being replaced. A caller that has cut a paste must
  // call NoteTruncated after SetText, or the note is wiped here.
  truncated_at_.reset();
  text_ = std::move(utf8_text);
  Regenerate();
}

void MainWindowModel::SelectPosition(OptionList list, int position) {
  positions_[static_cast<int>(list)] = position;
  Regenerate();
}

// An item that matches no size leaves the twips text as it was, and the run then uses the former
// size. The item is kept in either case and becomes part of the saved file's name.
void MainWindowModel::ChooseSize(std::string_view item) {
  size_item_ = std::string(item);
  for (const SizeChoice& choice : kSizeChoices) {
    if (item == choice.item) surface_size_twips_text_ = std::to_string(choice.surface_size_twips);
  }
  Regenerate();
}

void MainWindowModel::ChooseBackground(std::string_view name) {
  background_item_ = std::string(name);
  for (const NamedColour& choice : kBackgroundColours) {
    if (name == choice.name) background_text_ = ColourText(BgrOf(choice.colour));
  }
  Regenerate();
}

void MainWindowModel::ApplyDialogColour(std::optional<Colour> chosen) {
  // The dialog keeps its colour on Cancel; the foreground then gets that colour again.
  if (chosen) dialog_colour_ = *chosen;
  foreground_text_ = ColourText(BgrOf(dialog_colour_));
  Regenerate();
}

// All checks come before the first change of state, so a run that is abandoned there leaves
// pictures, job, notes and the run counter untouched.
void MainWindowModel::Regenerate() {
  for (int position : positions_) {
    if (position < 0) return;
  }
  const std::optional<std::int32_t> surface_twips = ParseNumberText(surface_size_twips_text_);
  const std::optional<std::int32_t> background = ParseNumberText(background_text_);
  const std::optional<std::int32_t> foreground = ParseNumberText(foreground_text_);
  // The value texts are only ever written by the handlers above, so they always parse; should one
  // not, the run is abandoned and the previous pictures stay.
  if (!surface_twips || !background || !foreground) return;
  // The size must fit a signed 16-bit number; the largest choice, 7710 twips, is well inside that
  // range.
  if (*surface_twips < std::numeric_limits<std::int16_t>::min() ||
      *surface_twips > std::numeric_limits<std::int16_t>::max()) {
    return;
  }

  GenerationRequest request;
  request.text = text_;
  request.version = position(OptionList::kVersion);
  // The request counts levels from 1 to 4, so position 3 (H) becomes 4. HintFor relies on this
  // when it counts down to 1.
  request.level = position(OptionList::kLevel) + 1;
  // Position 0, the automatic choice, becomes -1, and positions 1 to 8 become masks 0 to 7. The
  // version needs no shift, because its position is already its number.
  request.mask = position(OptionList::kMask) - 1;
  request.code_page = position(OptionList::kEncoding) == 1 ? kCodePageUtf8 : ansi_code_page_;
  // For "200x200" this is 3030 / 15 - 2 = 200. Very small or negative sizes would come out below
  // one pixel, and std::max raises them to 1.
  request.size = std::max(1, *surface_twips / kTwipsPerPixel - kSurfaceBorderPixels);
  request.background = ColourFromBgr(static_cast<std::uint32_t>(*background));
  request.foreground = ColourFromBgr(static_cast<std::uint32_t>(*foreground));

  if (!encoder_) encoder_.emplace();
  ++generation_runs_;
  // The refusal and the notice last until a run gets this far. Code that changes lists or text and
  // wants to leave a notice must therefore call SetNotice after those changes.
  logo_refusal_.reset();
  notice_.clear();
  try {
    Generation generation = Generate(*encoder_, request);
    preview_ = std::move(generation.picture);
    kept_picture_ = std::move(generation.saved_picture);
    // Kept for PictureToExport, which has to rebuild the saved picture at this side once Save has
    // consumed the kept one.
    saved_side_ = request.size;
    last_failure_ = generation.failure;
    fit_hint_.reset();
    // The hint costs further encoding runs, so it is sought only when no version holds the text at
    // this level. If a larger version would do, the failure already names it.
    if (last_failure_ && last_failure_->reason == EncodeFailure::Reason::kDoesNotFit &&
        last_failure_->smallest_fitting_version == 0) {
      fit_hint_ = HintFor(request);
    }
    // Both pictures have been moved out of generation by now, so NewVerdictJob must look at
    // kept_picture_ and not at generation.saved_picture.
    NewVerdictJob(generation, request.code_page);
  } catch (const std::exception&) {
    // Nothing reaches the user from this routine; the previous pictures stay.
  }
}

// Tries real encodings, at most 3 + 4 = 7 of them for level H. Version 0 leaves the version to the
// encoder, and counting down from the level just below makes the first success the highest level
// that works.
std::optional<FitHint> MainWindowModel::HintFor(const GenerationRequest& request) {
  GenerationRequest other = request;
  other.version = 0;
  other.size = 1;  // only whether it fits matters
  for (int level = request.level - 1; level >= 1; --level) {
    other.level = level;
    const Generation generation = Generate(*encoder_, other);
    if (generation.symbol) {
      return FitHint{FitHint::Kind::kLevel, level, generation.symbol->version(), false};
    }
  }
  other.level = request.level;
  other.code_page = request.code_page == kCodePageUtf8 ? ansi_code_page_ : kCodePageUtf8;
  // When the "ANSI" code page is itself UTF-8, there is no second encoding to suggest.
  if (other.code_page == request.code_page) return std::nullopt;
  for (int level = request.level; level >= 1; --level) {
    other.level = level;
    const Generation generation = Generate(*encoder_, other);
    // A shorter result is no help if characters were replaced to get it, so a conversion with
    // losses does not count as fitting.
    if (generation.symbol && generation.replaced_characters == 0) {
      if (level == request.level) {
        return FitHint{FitHint::Kind::kEncoding, level, generation.symbol->version(),
                       other.code_page == kCodePageUtf8};
      }
      break;  // the other encoding needs a lower level too: the level was named already
    }
  }
  return std::nullopt;
}

void MainWindowModel::NewVerdictJob(const Generation& generation, int code_page) {
  verdict_.reset();
  // The ticket rises even when no symbol was made, so a verdict still on its way for the former
  // symbol cannot match a later job.
  ++verdict_ticket_;
  // An empty latest_job_ makes status_line describe the failure instead of a symbol, and makes
  // AcceptVerdict discard whatever comes back.
  if (!generation.symbol || !kept_picture_) {
    latest_job_.reset();
    job_taken_ = false;
    return;
  }
  // A job no worker holds is filled again in place: its buffers are reused, and the generation's
  // own symbol is freed as before, so typing allocates no more than it did.
  if (!latest_job_ || job_taken_ || latest_job_.use_count() > 1) {
    latest_job_ = std::make_shared<VerdictJob>();
  }
  job_taken_ = false;
  VerdictJob& job = *latest_job_;
  job.ticket = verdict_ticket_;
  job.symbol = *generation.symbol;
  job.bytes = generation.bytes;
  // The picture is copied when the job is taken: while a read-back runs, newer jobs only wait
  // and most are replaced before they run.
  job.saved_picture.pixels.clear();
  job.logo = logo_;
  job.replaced_characters = generation.replaced_characters;
  job.code_page = code_page;
  job.text = text_;
}

std::shared_ptr<const VerdictJob> MainWindowModel::TakeVerdictJob() {
  if (!latest_job_ || job_taken_) return nullptr;
  // The pixels are already there when Save has moved the kept picture into the job, or when
  // SetLogo copied a job that had been taken. Otherwise they are copied now, while kept_picture_
  // still exists.
  if (latest_job_->saved_picture.pixels.empty() && kept_picture_) {
    latest_job_->saved_picture = *kept_picture_;
  }
  job_taken_ = true;
  return latest_job_;
}

bool MainWindowModel::AcceptVerdict(int ticket, Verdict verdict) {
  // If ticket 5 is being read while typing makes job 6, the verdict for 5 is counted and dropped,
  // and the status line goes on waiting for 6.
  if (!latest_job_ || ticket != latest_job_->ticket) {
    ++discarded_verdicts_;
    return false;
  }
  verdict_ = std::move(verdict);
  return true;
}

void MainWindowModel::SetLogo(std::shared_ptr<const LogoImage> logo) {
  logo_refusal_.reset();
  // Removing a logo when there is none changes nothing to read back, so the current verdict stays
  // valid and no new ticket is issued.
  if (!logo && !logo_) return;
  logo_ = std::move(logo);
  // The symbol stays; only its read-back changes. A job handed out is not changed under the
  // worker that reads it.
  if (!latest_job_) return;
  // The copy brings along the pixels of the taken job, so the symbol can be read again even after
  // Save has consumed the kept picture.
  if (job_taken_) latest_job_ = std::make_shared<VerdictJob>(*latest_job_);
  // The new ticket makes a read-back still running with the former logo arrive as outdated.
  latest_job_->ticket = ++verdict_ticket_;
  latest_job_->logo = logo_;
  job_taken_ = false;
  verdict_.reset();
}

std::string MainWindowModel::CheckWrittenFile(const WrittenFile& file) const {
  if (!latest_job_ || !preview_) return {};
  return WrittenFileWarning(JudgeWrittenFile(*latest_job_, preview_->background,
                                             preview_->foreground, file, logo_.get()));
}

StatusLine MainWindowModel::status_line() const {
  StatusLine line;
  // The job is asked first because it exists whenever the latest run made a symbol. Before any run
  // both branches are skipped, and the line starts out as a default StatusLine.
  if (latest_job_) {
    line = DescribeSymbolStatus(latest_job_->symbol, verdict_);
  } else if (last_failure_) {
    line = DescribeFailureStatus(*last_failure_, fit_hint_);
  }
  // What the user just did and did not happen comes right after what stops a reading.
  constexpr int kActionRank = 1;
  if (logo_refusal_) AddWarning(line, LogoRefusalText(*logo_refusal_), kActionRank);
  if (truncated_at_) {
    AddWarning(line, "⚠ 已截断到 " + std::to_string(*truncated_at_) + " 个字符", kActionRank);
  }
  if (latest_job_) {
    std::string warning =
        TransferSymbolWarning(text_, latest_job_->symbol.level(), latest_job_->symbol.version());
    if (!warning.empty()) AddWarning(line, std::move(warning), kActionRank);
  }
  // What the window changed by itself for a payload follows, until the next generation.
  if (!notice_.empty()) AddWarning(line, notice_, kActionRank);
  return line;
}

std::string LogoRefusalText(const LogoRefusal& refusal) {
  switch (refusal.reason) {
    case LogoRefusal::Reason::kFileTooLarge:
      return "⚠ Logo 文件超过 " + std::to_string(kLogoAllocationLimitMb) + " MB，未载入";
    case LogoRefusal::Reason::kTooManyPixels:
      return "⚠ Logo 图片太大（" + std::to_string(refusal.width) + "×" +
             std::to_string(refusal.height) + " 像素，最多 " + std::to_string(kLogoPixelLimitSide) +
             "×" + std::to_string(kLogoPixelLimitSide) + "），未载入";
    case LogoRefusal::Reason::kTooSlow:
      return "⚠ Logo 图片解码超过 " + std::to_string(kLogoDecodeTimeLimitMs / 1000) + " 秒，未载入";
    case LogoRefusal::Reason::kDecoderFailed:
      return "⚠ Logo 图片解码失败，未载入";
    case LogoRefusal::Reason::kNoDecoder:
      return "⚠ 无法启动 Logo 解码程序，未载入";
    case LogoRefusal::Reason::kMissing:
      return "⚠ Logo 文件读不出：文件不存在";
    case LogoRefusal::Reason::kNotPicture:
      return "⚠ Logo 文件读不出：不是能载入的图片";
  }
  // Every listed reason returns above. The switch has no default, so a compiler with switch
  // warnings on will point here when a reason is added.
  return {};
}

// For a side of 230 the logo starts at 230 * 930 / 2300 = 93 and is 44 wide. Its middle is at 93 +
// 22 = 115, half the side, so these twips centre it exactly.
LogoPlace LogoPlaceOver(double side) {
  constexpr double kPreviewTwips = 2300;
  constexpr double kLogoOffsetTwips = 1130 - 200;  // logo and preview corners in the frame
  constexpr double kLogoTwips = 440;
  return {side * kLogoOffsetTwips / kPreviewTwips, side * kLogoOffsetTwips / kPreviewTwips,
          side * kLogoTwips / kPreviewTwips};
}

std::optional<Picture> MainWindowModel::PictureToExport() const {
  if (kept_picture_) return kept_picture_;
  if (!preview_) return std::nullopt;
  // A save empties kept_picture_ but leaves the preview, so the same picture can be scaled again
  // from one pixel per module to the side of the latest run.
  return ScaleForSaving(*preview_, saved_side_);
}

std::optional<Picture> MainWindowModel::PreviewAt(int side) const {
  if (!preview_) return std::nullopt;
  return StretchNearest(*preview_, side, side);
}

bool ProgramFolderIsWritable(const std::filesystem::path& folder) {
  std::error_code error;
  const std::filesystem::path absolute =
      std::filesystem::absolute(folder, error).lexically_normal();
  if (error) return false;
  for (const char* system :
       {"/usr", "/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32", "/etc", "/boot", "/opt"}) {
    const std::filesystem::path tree(system);
    // The comparison goes by whole path components, so "/usr/local" lies under "/usr" but
    // "/usrdata" does not. That is also why the lib trees are listed one by one.
    const auto [end, unused] =
        std::mismatch(tree.begin(), tree.end(), absolute.begin(), absolute.end());
    if (end == tree.end()) return false;
  }
  return ::access(folder.c_str(), W_OK) == 0;
}

namespace {

// The picture's file in folder: 二维码, the size item, .BMP.
std::filesystem::path SavedFileIn(const std::filesystem::path& folder,
                                  const std::string& size_item) {
  return folder / PathFromUtf8("二维码" + size_item + ".BMP");
}

}  // namespace

std::filesystem::path MainWindowModel::SavePath(
    const std::filesystem::path& fallback_folder) const {
  // The same choice of folder is made in Save; the two must stay in step, or the path reported
  // here is not the one written.
  const bool fall_back = !fallback_folder.empty() && !ProgramFolderIsWritable(program_folder_);
  return SavedFileIn(fall_back ? fallback_folder : program_folder_, size_item_);
}

SaveResult MainWindowModel::Save(const std::filesystem::path& fallback_folder) {
  SaveResult result;
  const bool fall_back = !fallback_folder.empty() && !ProgramFolderIsWritable(program_folder_);
  result.path = SavedFileIn(fall_back ? fallback_folder : program_folder_, size_item_);
  // With no picture to write, the message depends on the cause: a text that did not fit, or a
  // picture that an earlier save has consumed. This comes before the fallback folder is created,
  // so a pointless save leaves no new folder behind.
  if (!kept_picture_) {
    if (last_failure_) {
      result.message = std::string(kSaveErrorPrefix) + DescribeDoesNotFit(*last_failure_);
    } else {
      result.message = std::string(kSaveErrorPrefix) +
                       "没有可保存的二维码图片（这张图片已经保存过，修改文本或选项后会重新生成）";
    }
    return result;
  }
  if (fall_back) {
    std::error_code error;
    std::filesystem::create_directories(fallback_folder, error);
    if (error) {
      result.message = std::string(kSaveErrorPrefix) + "无法创建文件夹 " +
                       Utf8FromPath(fallback_folder) + "（" + error.message() + "）";
      return result;
    }
  }
  try {
    WriteFileAtomically(result.path, EncodeBmp(*kept_picture_));
  } catch (const std::system_error& error) {
    result.message = std::string(kSaveErrorPrefix) + "无法写入文件 " + Utf8FromPath(result.path) +
                     "（" + error.code().message() + "）";
    return result;
  } catch (const std::exception& error) {
    result.message = std::string(kSaveErrorPrefix) + error.what();
    return result;
  }
  result.message = fall_back ? std::string(kSavedToFolderMessage) + Utf8FromPath(fallback_folder)
                             : std::string(kSavedMessage);
  if (latest_job_) {
    // The file as written, without the logo the preview shows: the status line's verdict when it
    // is of that picture, else read now.
    Verdict saved;
    // The file has no logo, so the verdict at hand can be reused only if its job had none either.
    if (verdict_ && !latest_job_->logo) {
      saved = *verdict_;
    } else {
      // Works on a copy, because a worker may be reading the latest job at this moment. The
      // read-back runs on the calling thread and finishes before Save returns.
      VerdictJob job = *latest_job_;
      job.logo.reset();
      job.saved_picture = *kept_picture_;
      saved = RunVerdictJob(job);
    }
    if (const std::string warning = WrittenFileWarning(saved); !warning.empty()) {
      result.message += "\n" + warning;
    }
    if (logo_) result.message += "\n" + std::string(kSavedWithoutLogoNote);
  }
  // A job not yet taken keeps the picture it is to read.
  if (latest_job_ && !job_taken_ && latest_job_->saved_picture.pixels.empty()) {
    // Must come before the reset below: TakeVerdictJob fills an empty job from kept_picture_,
    // which is gone after this save. A job already taken got its pixels then and needs nothing.
    latest_job_->saved_picture = std::move(*kept_picture_);
  }
  kept_picture_.reset();
  result.saved = true;
  return result;
}

}  // namespace pelorim
