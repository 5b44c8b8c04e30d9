#include "windows/status_line.h"

#include <cmath>
#include <cstdio>
#include <exception>

namespace pelorim {

namespace {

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

}  // namespace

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
      return std::string(reason.beyond_correction ? "⚠ " : "") + "Logo 遮住 " +
             std::to_string(std::lround(reason.covered_share * 100)) + "% 的模块；第 " +
             std::to_string(reason.worst_block) + " 块 " +
             std::to_string(reason.touched_codewords) + "/" +
             std::to_string(reason.correctable_codewords) +
             (reason.beyond_correction ? "，超出纠错能力" : "，在纠错能力之内");
  }
  return {};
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
    line.text = summary + std::string(kSeparator) + "正在读回…";
    line.tooltip = summary + "\n" + segments;
    return line;
  }
  std::string mark;
  std::string outcome;
  switch (verdict->readability) {
    case Readability::kReadable:
      mark = "✓ 已读回";
      outcome = "读回：与编码的数据一致";
      break;
    case Readability::kUnreadable:
      mark = "✗ 未能读回";
      outcome = "读回：失败（" + verdict->detail + "）";
      break;
    case Readability::kUnknown:
      mark = "? 无法确认";
      outcome = "读回：无法确认（" + verdict->detail + "）";
      break;
  }
  line.text = summary + std::string(kSeparator) + mark;
  line.tooltip = line.text + "\n" + segments + "\n" + outcome;
  bool first_warning = true;
  for (const VerdictReason& reason : verdict->reasons) {
    line.tooltip += "\n" + ReasonText(reason);
    if (IsWarning(reason) && first_warning) {
      line.text = ReasonText(reason);
      first_warning = false;
    }
  }
  return line;
}

StatusLine DescribeFailureStatus(const EncodeFailure& failure) {
  const std::string level(1, LevelLetter(failure.level));
  StatusLine line;
  if (failure.reason == EncodeFailure::Reason::kNegativeVersion) {
    line.text = "✗ 没有生成二维码";
  } else if (failure.requested_version >= 1 && failure.requested_version <= 40) {
    line.text = "✗ 文本太长：版本 " + std::to_string(failure.requested_version) + " 在容错 " +
                level + " 下放不下";
    line.text += failure.smallest_fitting_version > 0
                     ? "（版本 " + std::to_string(failure.smallest_fitting_version) + " 可以）"
                     : "（任何版本都放不下）";
  } else {
    line.text = "✗ 文本太长：在容错 " + level + " 下任何版本都放不下";
  }
  line.tooltip = line.text;
  return line;
}

}  // namespace pelorim
