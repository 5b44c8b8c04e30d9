// SPDX-License-Identifier: MIT
#include "windows/status_line.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <stdexcept>

#include "generation/generation.h"
#include "generation/text_encoding.h"
#include "render/symbol_picture.h"

namespace pelorim {

namespace {

// Turns a symbol with its verdict, or an encoding failure, into the status line's text, and runs
// the read-backs those verdicts come from. RunVerdictJob and JudgeWrittenFile each fill a
// VerdictRequest for JudgeSymbol; the reasons in the result then go through IsWarning, ReasonText
// and, for the line, Rank. DescribeSymbolStatus sets the head first and only then calls
// AddWarning, which rebuilds text from head and warnings. FittedText builds from those same two
// fields, never from text.
constexpr std::string_view kSeparator = " · ";

std::string Fixed1(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

std::string Side(int pixels) {
  return std::to_string(pixels) + "x" + std::to_string(pixels);
}

const char* ModeName(SegmentMode mode) {
  switch (mode) {
    case SegmentMode::kNumeric:
      return "数字";
    case SegmentMode::kAlphanumeric:
      return "字母数字";
    case SegmentMode::kByte:
      return "字节";
    case SegmentMode::kKanji:
      return "汉字";
  }
  return "字节";
}

// "版本 3-H · 掩码 0 · 29×29 模块 · 数据 172/208 位"
std::string Summary(const Symbol& symbol) {
  return "版本 " + std::to_string(symbol.version()) + "-" + LevelLetter(symbol.level()) +
         std::string(kSeparator) + "掩码 " + std::to_string(symbol.mask()) +
         std::string(kSeparator) + std::to_string(symbol.size()) + "×" +
         std::to_string(symbol.size()) + " 模块" + std::string(kSeparator) + "数据 " +
         std::to_string(symbol.data_bits()) + "/" + std::to_string(symbol.capacity_bits()) + " 位";
}

// A logo the symbol's correction absorbs is worth knowing, not a warning.
bool IsWarning(const VerdictReason& reason) {
  return reason.kind != VerdictReason::Kind::kLogo || reason.beyond_correction;
}

// How serious a reason is, 0 the most: what stops a reading, then the text shown, then the margin,
// then characters lost to the code page (the text shown says less about those).
int Rank(const VerdictReason& reason) {
  switch (reason.kind) {
    case VerdictReason::Kind::kModulesTooSmall:
    case VerdictReason::Kind::kLowContrast:
    case VerdictReason::Kind::kLightOnDark:
    case VerdictReason::Kind::kLogo:
    case VerdictReason::Kind::kTranslucentForeground:
      return 0;
    case VerdictReason::Kind::kTextShown:
      return 2;
    case VerdictReason::Kind::kSmallMargin:
      return 3;
    case VerdictReason::Kind::kReplacedCharacters:
      return 4;
  }
  return 4;
}

// The encoding's name as the warning gives it.
std::string EncodingName(int code_page) {
  switch (code_page) {
    case 936:
      return "GBK";
    case 950:
      return "Big5";
    case 949:
      return "EUC-KR";
    case 932:
      return "Shift JIS";
    case 54936:
      return "GB 18030";
    default:
      if (code_page == 874 || (code_page >= 1250 && code_page <= 1258)) {
        return "Windows-" + std::to_string(code_page);
      }
      return "代码页 " + std::to_string(code_page);
  }
}

// Each reader's answer for the tooltip: "zxing：读出", "zbar：未读出（no QR Code found）".
std::string ReadersText(const Verdict& verdict) {
  std::string text;
  for (const ReaderVerdict& reader : verdict.readers) {
    if (!text.empty()) text += "；";
    text += std::string(ReaderNameText(reader.reader)) + "：";
    if (!reader.applicable) {
      text += "不读这种码";
      continue;
    }
    switch (reader.readability) {
      case Readability::kReadable:
        text += "读出";
        break;
      case Readability::kUnreadable:
        text += "未读出（" + reader.detail + "）";
        break;
      case Readability::kUnknown:
        text += "无法确认（" + reader.detail + "）";
        break;
    }
  }
  return text;
}

// shown must not exceed warnings.size(), as the index is not checked; both callers count from that
// size. With three warnings and shown 1 the result is the head, the first warning and " +2"; with
// shown 0 it is the head and " +3".
std::string Joined(const std::string& head, const std::vector<std::string>& warnings,
                   std::size_t shown) {
  std::string text = head;
  for (std::size_t i = 0; i < shown; ++i)
    text += std::string(kSeparator) + warnings[i];
  if (shown < warnings.size()) text += " +" + std::to_string(warnings.size() - shown);
  return text;
}

// Rec. 601 luma, the grey the reader is given.
double Luma(Colour colour) {
  return 0.299 * colour.red + 0.587 * colour.green + 0.114 * colour.blue;
}

// An area given as fractions of the picture with the symbol picture's two-module margin, as
// fractions of the picture of the same modules with a margin of margin modules.
LogoArea WithMargin(const LogoArea& area, int symbol_size, int margin) {
  const double from = symbol_size + 4;
  const double to = symbol_size + 2.0 * margin;
  // The fraction times from is a distance in modules from the old picture's edge; taking off 2
  // measures it from the symbol's edge, and adding margin from the new picture's edge. For 21
  // modules and a margin of 4, from is 25 and to is 29: the preview logo's left edge, 930/2300 =
  // 0.404, lies 10.1 modules in, becomes 12.1 and so 0.418.
  const auto move = [&](double fraction) { return (fraction * from - 2 + margin) / to; };
  return {move(area.left), move(area.top), move(area.right), move(area.bottom)};
}

std::string WithoutMark(std::string text) {
  constexpr std::string_view kMark = "⚠ ";
  if (text.starts_with(kMark)) text.erase(0, kMark.size());
  return text;
}

// The warnings among the reasons, in the window's words without their marks, one after another.
std::string WarningTexts(const std::vector<VerdictReason>& reasons) {
  std::string text;
  for (const VerdictReason& reason : reasons) {
    if (!IsWarning(reason)) continue;
    if (!text.empty()) text += "；";
    text += WithoutMark(ReasonText(reason));
  }
  return text;
}

}  // namespace

Picture TwoColourPicture(std::span<const std::uint8_t> rgb, int width, int height,
                         Colour background, Colour foreground) {
  // The signs are tested first because a negative int cast to std::size_t would become a huge
  // number. A width or height of 0 passes and gives a picture without pixels.
  if (width < 0 || height < 0 ||
      rgb.size() < 3 * static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    throw std::invalid_argument("the picture's pixels are missing");
  }
  const double light = Luma(background);
  const double dark = Luma(foreground);
  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.background = background;
  picture.foreground = foreground;
  picture.pixels.resize(static_cast<std::size_t>(width) * height);
  for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
    const double grey = Luma({rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]});
    // 1 stands for foreground, 0 for background, and a tie goes to the background. With black on
    // white, a grey of 127 is 127 from dark and 128 from light, so it becomes 1; 128 becomes 0. If
    // both colours have the same grey, every pixel becomes 0.
    picture.pixels[i] = std::abs(grey - dark) < std::abs(grey - light) ? 1 : 0;
  }
  return picture;
}

Verdict JudgeWrittenFile(const VerdictJob& job, Colour background, Colour foreground,
                         const WrittenFile& file, const LogoImage* logo) {
  try {
    VerdictRequest request;
    request.symbol = &job.symbol;
    request.bytes = job.bytes;
    request.background = background;
    request.foreground = foreground;
    request.replaced_characters = job.replaced_characters;
    request.code_page = job.code_page;
    // Declared out here because request keeps a pointer to it, which must stay valid until
    // JudgeSymbol and ExplainSymbol have returned.
    Picture picture;
    if (file.kind == WrittenFile::Kind::kPicture) {
      // Catches a file that did not load, whose size is still 0: TwoColourPicture would accept
      // that size and an empty picture would go to the readers.
      if (file.width <= 0 || file.height <= 0) {
        Verdict verdict;
        verdict.detail = "the written file could not be read";
        return verdict;
      }
      picture = TwoColourPicture(file.rgb, file.width, file.height, background, foreground);
      request.picture = &picture;
      request.size_kind = SizeChoiceKind::kWindowSizes;
      // The logo is in the pixels already: it is read as it is and only adds its reason.
      Verdict verdict = JudgeSymbol(request);
      if (file.with_logo) {
        // Set only after JudgeSymbol has run, so that the logo is not laid over pixels that
        // already contain it. ExplainSymbol then replaces the reasons alone; the readers' results
        // stay those of the first call.
        request.logo = kPreviewLogoArea;
        verdict.reasons = ExplainSymbol(request);
      }
      return verdict;
    }
    picture =
        DrawSymbol(job.symbol, kDrawnReadBackMargin, kDrawnReadBackScale, background, foreground);
    request.picture = &picture;
    request.size_kind = SizeChoiceKind::kVector;
    request.margin_modules = kDrawnReadBackMargin;
    if (file.with_logo) {
      // kPreviewLogoArea is measured on a picture with a two-module margin, while this one is
      // drawn with kDrawnReadBackMargin; unconverted, the logo would cover the wrong modules
      // whenever the two margins differ.
      request.logo = WithMargin(kPreviewLogoArea, job.symbol.size(), kDrawnReadBackMargin);
      request.logo_image = logo;
    }
    return JudgeSymbol(request);
  } catch (const std::exception& error) {
    Verdict verdict;
    verdict.detail = error.what();
    return verdict;
  }
}

std::string WrittenFileWarning(const Verdict& verdict) {
  const std::string warnings = WarningTexts(verdict.reasons);
  switch (verdict.readability) {
    case Readability::kReadable:
      // A file that reads back adds nothing, even if its verdict carries warnings.
      return {};
    case Readability::kUnreadable:
      return "⚠ 该文件可能无法扫描：" + (warnings.empty() ? std::string("读不出") : warnings);
    case Readability::kUnknown:
      return "⚠ 无法确认能否扫描" + (warnings.empty() ? std::string() : "：" + warnings);
  }
  return {};
}

// request holds bare pointers into job (symbol, picture and logo image), so job must outlive the
// call; VerdictRunner keeps it alive with a shared pointer of its own. A std::exception ends up as
// the detail of an otherwise default Verdict.
Verdict RunVerdictJob(const VerdictJob& job) {
  try {
    VerdictRequest request;
    request.symbol = &job.symbol;
    request.bytes = job.bytes;
    request.picture = &job.saved_picture;
    request.size_kind = SizeChoiceKind::kWindowSizes;
    request.background = job.saved_picture.background;
    request.foreground = job.saved_picture.foreground;
    if (job.logo) {
      request.logo = kPreviewLogoArea;
      request.logo_image = job.logo.get();
    }
    request.replaced_characters = job.replaced_characters;
    request.code_page = job.code_page;
    request.text = job.text;
    return JudgeSymbol(request);
  } catch (const std::exception& error) {
    Verdict verdict;
    verdict.detail = error.what();
    return verdict;
  }
}

std::string ReasonText(const VerdictReason& reason) {
  switch (reason.kind) {
    case VerdictReason::Kind::kModulesTooSmall: {
      std::string text =
          "⚠ " + Side(reason.picture_size) + " 时每个模块不足 2 像素，扫描器可能读不出";
      if (reason.suggested_size > 0) text += "：请选 " + Side(reason.suggested_size);
      return text;
    }
    case VerdictReason::Kind::kLowContrast:
      return "⚠ 前景与背景对比度太低（" + Fixed1(reason.contrast) + ":1）";
    case VerdictReason::Kind::kLightOnDark:
      return "⚠ 浅色码在深色背景上，许多扫描器读不出";
    case VerdictReason::Kind::kReplacedCharacters:
      return "⚠ " + std::to_string(reason.replaced_characters) + " 个字符不在代码页 " +
             std::to_string(reason.code_page) + " 中，已变成 ?";
    case VerdictReason::Kind::kLogo:
      // The mark depends on the same flag as IsWarning, so a logo within correction gets a
      // sentence without one; change both together. A covered_share of 0.127 is shown as 13%.
      return std::string(reason.beyond_correction ? "⚠ " : "") + "Logo 遮住 " +
             std::to_string(std::lround(reason.covered_share * 100)) + "% 的模块；第 " +
             std::to_string(reason.worst_block) + " 块 " +
             std::to_string(reason.touched_codewords) + "/" +
             std::to_string(reason.correctable_codewords) +
             (reason.beyond_correction ? "，超出纠错能力" : "，在纠错能力之内");
    case VerdictReason::Kind::kTranslucentForeground:
      return "⚠ 前景色半透明，模块会变淡（白底上 " + Fixed1(reason.contrast_over_white) +
             ":1，黑底上 " + Fixed1(reason.contrast_over_black) + ":1）";
    case VerdictReason::Kind::kTextShown:
      if (reason.eci == 32) return "⚠ 多数读码器不认识 ECI 32（GB 18030）";
      // A negative eci with a code page other than UTF-8 gets the advice to choose UTF-8; ECI 32
      // has been answered above, and what is left falls to the general sentence.
      if (reason.eci < 0 && reason.code_page != kCodePageUtf8) {
        return "⚠ 读码器会把 " + EncodingName(reason.code_page) + " 文字显示成乱码：请选 UTF-8";
      }
      return "⚠ 读码器显示的文字与输入不同";
    case VerdictReason::Kind::kSmallMargin: {
      std::string text = "⚠ 余量很小：打印或缩小后可能读不出";
      if (reason.suggested_size > 0) text += "：请选 " + Side(reason.suggested_size);
      return text;
    }
  }
  return {};
}

std::string FittedText(const StatusLine& line,
                       const std::function<bool(const std::string&)>& fits) {
  // Drops warnings from the end, the least serious first, until fits agrees. The loop stops before
  // 0, so the head is returned without asking fits, even if it is too long itself. With no
  // warnings fits is never called.
  for (std::size_t shown = line.warnings.size(); shown > 0; --shown) {
    std::string text = Joined(line.head, line.warnings, shown);
    if (fits(text)) return text;
  }
  return Joined(line.head, line.warnings, 0);
}

void AddWarning(StatusLine& line, std::string warning, int rank) {
  // Warnings keep their ranks in a parallel list only while the line is built: ranks are small
  // and few, so the place is found by counting the warnings of each rank before it.
  line.tooltip += "\n" + warning;
  // Moved only now, after the tooltip has copied the text. The tooltip therefore keeps the order
  // of the calls, while warnings is sorted.
  line.warnings.push_back(std::move(warning));
  line.ranks.push_back(rank);
  // Moves the new entry forward past those with a higher rank, swapping both lists alike so that
  // ranks[i] still belongs to warnings[i]. With ranks 0, 3 and a new 2, the list goes from 0, 3, 2
  // to 0, 2, 3. The strict comparison leaves equal ranks in the order they were added.
  for (std::size_t i = line.warnings.size() - 1; i > 0 && line.ranks[i - 1] > line.ranks[i]; --i) {
    std::swap(line.warnings[i - 1], line.warnings[i]);
    std::swap(line.ranks[i - 1], line.ranks[i]);
  }
  // Only raises the severity: kError stays as it is.
  if (line.severity == Severity::kOk || line.severity == Severity::kNone) {
    line.severity = Severity::kWarning;
  }
  line.text = Joined(line.head, line.warnings, line.warnings.size());
}

StatusLine DescribeSymbolStatus(const Symbol& symbol, const std::optional<Verdict>& verdict) {
  const std::string summary = Summary(symbol);
  std::string segments = "分段：";
  for (std::size_t i = 0; i < symbol.segments().size(); ++i) {
    if (i > 0) segments += std::string(kSeparator);
    segments += std::string(ModeName(symbol.segments()[i].mode)) + " " +
                std::to_string(symbol.segments()[i].char_count);
  }
  StatusLine line;
  if (!verdict) {
    line.head = summary + std::string(kSeparator) + "正在读回…";
    line.text = line.head;
    line.tooltip = summary + "\n" + segments;
    return line;
  }
  const bool explained = std::any_of(verdict->reasons.begin(), verdict->reasons.end(), IsWarning);
  std::string mark;
  std::string outcome;
  switch (verdict->readability) {
    case Readability::kReadable:
      mark = "✓ 已读回";
      outcome = "读回：与编码的数据一致";
      line.severity = Severity::kOk;
      break;
    case Readability::kUnreadable:
      // Without a reason the readers' failure is all there is: it is said as such.
      mark = explained ? "✗ 未能读回" : "✗ 未能读回（未找到原因）";
      outcome = "读回：失败（" + verdict->detail + "）";
      line.severity = Severity::kError;
      break;
    case Readability::kUnknown:
      mark = "? 无法确认";
      outcome = "读回：无法确认（" + verdict->detail + "）";
      line.severity = Severity::kWarning;
      break;
  }
  line.head = summary + std::string(kSeparator) + mark;
  line.text = line.head;
  line.tooltip = line.head + "\n" + segments + "\n" + outcome;
  if (!verdict->readers.empty()) line.tooltip += "\n" + ReadersText(*verdict);
  const Severity severity = line.severity;
  // Warnings go to both line and tooltip, while a logo within correction appears in the tooltip
  // alone. A symbol that reads but has a warning keeps its ✓ in the head, and AddWarning turns its
  // severity from kOk to kWarning.
  for (const VerdictReason& reason : verdict->reasons) {
    if (IsWarning(reason)) {
      AddWarning(line, ReasonText(reason), Rank(reason));
    } else {
      line.tooltip += "\n" + ReasonText(reason);
    }
  }
  if (severity == Severity::kError) line.severity = Severity::kError;
  return line;
}

StatusLine DescribeFailureStatus(const EncodeFailure& failure, const std::optional<FitHint>& hint) {
  const std::string level(1, LevelLetter(failure.level));
  StatusLine line;
  if (failure.reason == EncodeFailure::Reason::kNegativeVersion) {
    line.head = "✗ 没有生成二维码";
  } else if (failure.requested_version >= 1 && failure.requested_version <= 40) {
    line.head = "✗ 文本太长：版本 " + std::to_string(failure.requested_version) + " 在容错 " +
                level + " 下放不下";
    // For version 3 at level H with smallest_fitting_version 5, the head says that version 3 does
    // not hold the text and version 5 does; 0 or less says that no version does.
    line.head += failure.smallest_fitting_version > 0
                     ? "（版本 " + std::to_string(failure.smallest_fitting_version) + " 可以）"
                     : "（任何版本都放不下）";
  } else {
    line.head = "✗ 文本太长：在容错 " + level + " 下任何版本都放不下";
  }
  // The hint is appended to whichever head was chosen above. Being part of the head and not a
  // warning, it is never dropped by FittedText.
  if (hint) {
    switch (hint->kind) {
      case FitHint::Kind::kLevel:
        line.head += "；容错 " + std::string(1, LevelLetter(hint->level)) + " 可以放下，版本 " +
                     std::to_string(hint->version);
        break;
      case FitHint::Kind::kEncoding:
        line.head += std::string("；改用 ") + (hint->utf8 ? "UTF-8" : "ANSI") +
                     " 编码可以放下，版本 " + std::to_string(hint->version);
        break;
    }
  }
  line.text = line.head;
  line.tooltip = line.text;
  line.severity = Severity::kError;
  return line;
}

}  // namespace pelorim
