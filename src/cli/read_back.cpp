// SPDX-License-Identifier: MIT
#include "cli/read_back.h"

#include <algorithm>
#include <cstdio>

#include "render/symbol_picture.h"

namespace pelorim::cli {

namespace detail {

// Judges a finished symbol and turns the judgement into JSON fields, messages and an exit status.
// CheckWritten builds one request and gets from it either a full verdict, with options.verify, or
// just the reasons. For a part of a sequence, CheckSequenceRead then lowers the readers whose
// header is wrong, and the whole verdict when none is left. The later functions take the ReadBack
// as it is, and an absent verdict means that no decoding was asked for. WorseStatus folds the
// statuses of several symbols into one.
void CheckSequenceRead(Verdict& verdict, const StructuredAppendHeader& header) {
  // The header check can only lower a readable verdict; an unreadable or unknown one keeps its own
  // detail.
  if (verdict.readability != Readability::kReadable) return;
  const ReaderVerdict::Sequence expected{header.index, header.count,
                                         std::to_string(static_cast<int>(header.parity))};
  bool any = false;
  for (ReaderVerdict& reader : verdict.readers) {
    if (reader.readability != Readability::kReadable) continue;
    // zbar gives no Structured Append header; a reader that gives one must give this one.
    if (!reader.sequence) {
      if (reader.reader == ReaderName::kZbar) {
        any = true;
        continue;
      }
      reader.readability = Readability::kUnreadable;
      reader.detail = "read the bytes but no Structured Append header";
      continue;
    }
    // The parity is compared as decimal text, so a header with index 1, count 3 and parity 90
    // expects {1, 3, "90"}. The indexes count from 0 and the message from 1, which makes this one
    // "symbol 2 of 3".
    if (*reader.sequence != expected) {
      reader.readability = Readability::kUnreadable;
      reader.detail = "read Structured Append symbol " +
                      std::to_string(reader.sequence->index + 1) + " of " +
                      std::to_string(reader.sequence->count) + ", parity " + reader.sequence->id +
                      "; expected symbol " + std::to_string(header.index + 1) + " of " +
                      std::to_string(header.count) + ", parity " + expected.id;
      continue;
    }
    any = true;
  }
  // One reader that passed is enough: the verdict stays readable even when others were lowered
  // above.
  if (any) return;
  verdict.readability = Readability::kUnreadable;
  // The verdict has just changed, so its detail is built anew from the readers that have something
  // to say, as "name: detail; name: detail".
  verdict.detail.clear();
  for (const ReaderVerdict& reader : verdict.readers) {
    if (reader.detail.empty()) continue;
    if (!verdict.detail.empty()) verdict.detail += "; ";
    verdict.detail += std::string(ReaderNameText(reader.reader)) + ": " + reader.detail;
  }
}

}  // namespace detail

namespace {

std::string JsonString(std::string_view text) {
  std::string json = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      // Six characters and the closing null fit in 8 bytes. The casts to unsigned char matter
      // where char is signed: without them the bytes of UTF-8 sequences would be negative and
      // count as control characters.
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
      json += escaped;
    } else {
      json += c;
    }
  }
  return json + '"';
}

// Statuses do not get worse in the order of their numbers: 0, 3, 1 and 2 rank 0, 1, 2 and 3. A
// plain maximum of 1 and 3 would give 3 and hide the failed line.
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

ReadBack CheckWritten(const Options& options, int code_page, int eci,
                      std::optional<std::string_view> text, const Generation& generation,
                      const Picture* written) {
  ReadBack read_back;
  read_back.replaced_characters = generation.replaced_characters;
  // Without a symbol there is nothing to judge. The verdict stays empty, and ReadBackStatus gives
  // 0 for it.
  if (!generation.symbol) return read_back;
  // Types other than these three are judged as opaque black on white, whatever colours the options
  // hold.
  const bool coloured = options.type == FileType::kBmp || options.type == FileType::kPng ||
                        options.type == FileType::kSvg;
  // request.picture may point into this picture, so it is declared outside the branches and lives
  // until JudgeSymbol has returned.
  std::optional<Picture> drawn;
  VerdictRequest request;
  request.symbol = &*generation.symbol;
  request.symbol_kind = generation.symbol->kind();
  request.bytes = generation.bytes;
  request.replaced_characters = generation.replaced_characters;
  request.code_page = code_page;
  request.eci = eci;
  if (text) request.text = std::string(*text);
  request.background = coloured ? options.background : kWhite;
  request.foreground = coloured ? options.foreground : kBlack;
  request.foreground_alpha = coloured ? options.foreground_alpha : 255;
  if (written != nullptr) {
    request.picture = written;
    // A picture drawn at more pixels a module than the read-back's own scale (not --size) holds
    // the same modules as one drawn at that scale with the same margin and colours, which reads
    // the same and gives the reader a fraction of the pixels.
    if (options.verify && !options.size && options.scale > kDrawnReadBackScale) {
      // At scale 10, a redraw at 4 pixels a module has (4/10)², or 16%, of the pixels.
      drawn = DrawSymbol(*generation.symbol, options.margin, kDrawnReadBackScale,
                         request.background, request.foreground);
      request.picture = &*drawn;
    }
    request.size_kind = options.size ? SizeChoiceKind::kFreeSize : SizeChoiceKind::kScale;
    request.margin_modules = options.size ? 2 : options.margin;
  } else {
    request.size_kind = SizeChoiceKind::kVector;
    // The same margin goes to the drawing below, so the reasons and the readers judge the same
    // layout.
    request.margin_modules = kDrawnReadBackMargin;
    if (options.verify) {
      drawn = DrawSymbol(*generation.symbol, kDrawnReadBackMargin, kDrawnReadBackScale,
                         request.background, request.foreground);
      request.picture = &*drawn;
    }
  }
  read_back.verify_text = options.verify_text;
  if (options.verify) {
    Verdict verdict = JudgeSymbol(request);
    if (generation.structured_append) {
      // This must come before the verdict is stored, as it may change the readability. It adds no
      // reason, so a part with a wrong header can be unreadable with an empty list of reasons.
      detail::CheckSequenceRead(verdict, *generation.structured_append);
    }
    // Copied before the verdict is moved from on the next line.
    read_back.reasons = verdict.reasons;
    read_back.verdict = std::move(verdict);
  } else {
    read_back.reasons = ExplainSymbol(request);
  }
  return read_back;
}

std::string InfoWithReadBack(std::string info, const ReadBack& read_back) {
  // The test for empty comes first because back() on an empty string is undefined. The object must
  // already hold a field, since what is added starts with a comma: {"size":21} becomes
  // {"size":21,"replaced_characters":0}.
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
    info += "],\"readers\":{";
    // Readers can be skipped, so the loop position cannot tell whether a comma is due; this flag
    // can.
    bool first = true;
    for (const ReaderVerdict& reader : read_back.verdict->readers) {
      if (!reader.applicable) continue;
      info += std::string(first ? "" : ",") + JsonString(ReaderNameText(reader.reader)) + ':';
      info += reader.readability == Readability::kReadable     ? "true"
              : reader.readability == Readability::kUnreadable ? "false"
                                                               : "null";
      first = false;
    }
    info += "},\"text_shown\":{";
    first = true;
    for (const ReaderVerdict& reader : read_back.verdict->readers) {
      // A reader that CheckSequenceRead lowered is left out here, though it did read the bytes.
      if (reader.readability != Readability::kReadable) continue;
      info += std::string(first ? "" : ",") + JsonString(ReaderNameText(reader.reader)) + ':' +
              JsonString(reader.text_shown);
      first = false;
    }
    info += '}';
  }
  return info + '}';
}

std::string ReadBackMessages(const ReadBack& read_back, std::string_view where) {
  std::string text;
  for (const std::string& warning : read_back.warnings)
    text += std::string(where) + "warning: " + warning + '\n';
  if (ReadBackStatus(read_back) != 0) {
    // A status other than 0 comes only from a verdict, so the verdict is there to be read.
    const bool unreadable = read_back.verdict->readability == Readability::kUnreadable;
    text += std::string(where) + (unreadable ? "the symbol written does not read back: "
                                             : "the symbol written does not show the text given: ");
    for (const VerdictReason& reason : read_back.reasons)
      text += DescribeReason(reason) + "; ";
    // This branch needs a reason of kind kTextShown, so the text ends in "; " and the cut takes
    // just those two characters.
    if (!unreadable) return text.substr(0, text.size() - 2) + '\n';
    // Nothing above explains it: the readers' own words are all there is.
    if (read_back.reasons.empty()) text += "no reason found; ";
    return text + read_back.verdict->detail + '\n';
  }
  for (const VerdictReason& reason : read_back.reasons)
    text += std::string(where) + "warning: " + DescribeReason(reason) + '\n';
  // A verdict of unknown gives a warning and does not by itself change the exit status.
  if (read_back.verdict && read_back.verdict->readability == Readability::kUnknown) {
    text += std::string(where) +
            "warning: could not read the symbol back: " + read_back.verdict->detail + '\n';
  }
  return text;
}

int ReadBackStatus(const ReadBack& read_back) {
  if (!read_back.verdict) return 0;
  if (read_back.verdict->readability == Readability::kUnreadable) return kUnreadableStatus;
  // Without verify_text such a reason leaves the status at 0, and ReadBackMessages prints it as a
  // warning.
  const bool text_differs =
      std::any_of(read_back.reasons.begin(), read_back.reasons.end(),
                  [](const VerdictReason& r) { return r.kind == VerdictReason::Kind::kTextShown; });
  return read_back.verify_text && text_differs ? kUnreadableStatus : 0;
}

// On equal rank a is kept. A run that starts from 0 and meets 3, then 1, then 3 ends with 1.
int WorseStatus(int a, int b) {
  return Rank(b) > Rank(a) ? b : a;
}

}  // namespace pelorim::cli
