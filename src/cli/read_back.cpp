// SPDX-License-Identifier: MIT
#include "cli/read_back.h"

#include <cstdio>

#include "render/symbol_picture.h"

namespace pelorim::cli {

namespace {

std::string JsonString(std::string_view text) {
  std::string json = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
      json += escaped;
    } else {
      json += c;
    }
  }
  return json + '"';
}

int Rank(int status) {
  switch (status) {
    case 0:
      return 0;
    case kUnreadableStatus:
      return 1;
    case 1:
      return 2;
    default:
      return 3;
  }
}

}  // namespace

ReadBack CheckWritten(const Options& options, int code_page, const Generation& generation,
                      const Picture* written) {
  ReadBack read_back;
  read_back.replaced_characters = generation.replaced_characters;
  if (!generation.symbol) return read_back;
  const bool coloured = options.type == FileType::kBmp || options.type == FileType::kPng ||
                        options.type == FileType::kSvg;
  std::optional<Picture> drawn;
  VerdictRequest request;
  request.symbol = &*generation.symbol;
  request.bytes = generation.bytes;
  request.replaced_characters = generation.replaced_characters;
  request.code_page = code_page;
  request.background = coloured ? options.background : kWhite;
  request.foreground = coloured ? options.foreground : kBlack;
  request.foreground_alpha = coloured ? options.foreground_alpha : 255;
  if (written != nullptr) {
    request.picture = written;
    // A picture drawn at more pixels a module than the read-back's own scale (not --size) holds
    // the same modules as one drawn at that scale with the same margin and colours, which reads
    // the same and gives the reader a fraction of the pixels.
    if (options.verify && !options.size && options.scale > kDrawnReadBackScale) {
      drawn = DrawSymbol(*generation.symbol, options.margin, kDrawnReadBackScale,
                         request.background, request.foreground);
      request.picture = &*drawn;
    }
    request.size_kind = options.size ? SizeChoiceKind::kFreeSize : SizeChoiceKind::kScale;
    request.margin_modules = options.size ? 2 : options.margin;
  } else {
    request.size_kind = SizeChoiceKind::kVector;
    request.margin_modules = kDrawnReadBackMargin;
    if (options.verify) {
      drawn = DrawSymbol(*generation.symbol, kDrawnReadBackMargin, kDrawnReadBackScale,
                         request.background, request.foreground);
      request.picture = &*drawn;
    }
  }
  if (options.verify) {
    Verdict verdict = JudgeSymbol(request);
    read_back.reasons = verdict.reasons;
    read_back.verdict = std::move(verdict);
  } else {
    read_back.reasons = ExplainSymbol(request);
  }
  return read_back;
}

std::string InfoWithReadBack(std::string info, const ReadBack& read_back) {
  if (info.empty() || info.back() != '}') return info;
  info.pop_back();
  info += ",\"replaced_characters\":" + std::to_string(read_back.replaced_characters);
  if (read_back.verdict) {
    const Readability readability = read_back.verdict->readability;
    info += ",\"readable\":";
    info += readability == Readability::kReadable     ? "true"
            : readability == Readability::kUnreadable ? "false"
                                                      : "null";
    info += ",\"reasons\":[";
    for (std::size_t i = 0; i < read_back.reasons.size(); ++i) {
      if (i > 0) info += ',';
      info += JsonString(DescribeReason(read_back.reasons[i]));
    }
    info += ']';
  }
  return info + '}';
}

std::string ReadBackMessages(const ReadBack& read_back, std::string_view where) {
  std::string text;
  for (const std::string& warning : read_back.warnings)
    text += std::string(where) + "warning: " + warning + '\n';
  if (ReadBackStatus(read_back) != 0) {
    text += std::string(where) + "the symbol written does not read back: ";
    for (const VerdictReason& reason : read_back.reasons)
      text += DescribeReason(reason) + "; ";
    return text + read_back.verdict->detail + '\n';
  }
  for (const VerdictReason& reason : read_back.reasons)
    text += std::string(where) + "warning: " + DescribeReason(reason) + '\n';
  if (read_back.verdict && read_back.verdict->readability == Readability::kUnknown) {
    text += std::string(where) +
            "warning: could not read the symbol back: " + read_back.verdict->detail + '\n';
  }
  return text;
}

int ReadBackStatus(const ReadBack& read_back) {
  return read_back.verdict && read_back.verdict->readability == Readability::kUnreadable
             ? kUnreadableStatus
             : 0;
}

int WorseStatus(int a, int b) {
  return Rank(b) > Rank(a) ? b : a;
}

}  // namespace pelorim::cli
