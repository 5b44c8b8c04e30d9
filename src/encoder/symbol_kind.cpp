// SPDX-License-Identifier: MIT
#include "encoder/symbol_kind.h"

#include <charconv>

namespace pelorim {

namespace {

// Maps only A to Z, whatever the locale, and returns every other byte unchanged, so bytes above
// 127 pass through safely even where char is signed.
char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Decimal digits only, 1 to 3 of them, no leading zero.
std::optional<int> SmallNumber(std::string_view text) {
  // The empty test has to come before text[0] is read. At most three digits keep the value within
  // 999, so the conversion below cannot overflow; refusing a leading zero also refuses "0", so
  // callers need to test only the upper bound.
  if (text.empty() || text.size() > 3 || text[0] == '0') return std::nullopt;
  // Without this, from_chars would stop at the first other character and take "5x" as 5, or accept
  // a minus sign.
  if (text.find_first_not_of("0123456789") != text.npos) return std::nullopt;
  int value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

}  // namespace

std::string_view SymbolKindName(SymbolKind kind) {
  switch (kind) {
    case SymbolKind::kQr:
      return "qr";
    case SymbolKind::kMicroQr:
      return "micro";
    case SymbolKind::kRmqr:
      return "rmqr";
  }
  return "qr";
}

std::optional<SymbolKind> SymbolKindFromName(std::string_view name) {
  std::string lowered(name);
  for (char& c : lowered)
    c = LowerAscii(c);
  // Comparing with SymbolKindName keeps both directions in step, but a new kind must also be added
  // to this list to be found.
  for (SymbolKind kind : {SymbolKind::kQr, SymbolKind::kMicroQr, SymbolKind::kRmqr}) {
    if (lowered == SymbolKindName(kind)) return kind;
  }
  return std::nullopt;
}

int VersionCount(SymbolKind kind) {
  switch (kind) {
    case SymbolKind::kQr:
      return 40;
    case SymbolKind::kMicroQr:
      return kMaxMicroVersion;
    case SymbolKind::kRmqr:
      return kRmqrSizeCount;
  }
  return 0;
}

GridSize SymbolGridSize(SymbolKind kind, int version) {
  // Also keeps the index version - 1 inside kRmqrSizes below.
  if (version < 1 || version > VersionCount(kind)) return {};
  switch (kind) {
    case SymbolKind::kQr:
      return {4 * version + 17, 4 * version + 17};
    case SymbolKind::kMicroQr:
      return {2 * version + 9, 2 * version + 9};
    case SymbolKind::kRmqr:
      return kRmqrSizes[static_cast<std::size_t>(version - 1)];
  }
  return {};
}

bool HasLevel(SymbolKind kind, int version, int level) {
  // Levels 1 ... 4 are L, M, Q, H (kLevelL ... kLevelH of qr_code.h).
  if (level < 1 || level > 4 || version < 0 || version > VersionCount(kind)) return false;
  switch (kind) {
    case SymbolKind::kQr:
      return true;
    case SymbolKind::kMicroQr:
      if (version == 1) return false;
      if (version == 2 || version == 3) return level <= 2;
      // Version 4 and version 0 both end here: for "any version" the answer is the union of the
      // levels, which is that of M4.
      return level <= 3;
    case SymbolKind::kRmqr:
      return level == 2 || level == 4;
  }
  return false;
}

std::string VersionName(SymbolKind kind, int version) {
  if (version < 1 || version > VersionCount(kind)) return "?";
  switch (kind) {
    case SymbolKind::kQr:
      return std::to_string(version);
    case SymbolKind::kMicroQr: {
      // Appended piece by piece: "M" + std::to_string(...) trips g++ 12's -Wrestrict in Release.
      std::string name(1, 'M');
      name += std::to_string(version);
      return name;
    }
    case SymbolKind::kRmqr: {
      const GridSize size = SymbolGridSize(kind, version);
      std::string name(1, 'R');
      // Height goes first although GridSize stores the width first: {43, 7} becomes "R7x43".
      name += std::to_string(size.height);
      name += 'x';
      name += std::to_string(size.width);
      return name;
    }
  }
  return "?";
}

std::optional<KindAndVersion> ParseVersionName(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const char first = LowerAscii(text[0]);
  if (first == 'm') {
    const std::optional<int> number = SmallNumber(text.substr(1));
    if (!number || *number > kMaxMicroVersion) return std::nullopt;
    return KindAndVersion{SymbolKind::kMicroQr, *number};
  }
  if (first == 'r') {
    const std::size_t cross = text.find_first_of("xX");
    if (cross == text.npos) return std::nullopt;
    // text[0] is the 'r', so cross is at least 1 and cross - 1 cannot wrap. In "R7x43" cross is 2,
    // giving "7" and "43"; a missing number gives an empty view, which SmallNumber refuses.
    const std::optional<int> height = SmallNumber(text.substr(1, cross - 1));
    const std::optional<int> width = SmallNumber(text.substr(cross + 1));
    if (!height || !width) return std::nullopt;
    // The sizes are all different, so at most one matches: "R11x27" gives version 11, while
    // "R7x27" matches none.
    for (int v = 1; v <= kRmqrSizeCount; ++v) {
      if (kRmqrSizes[static_cast<std::size_t>(v - 1)] == GridSize{*width, *height}) {
        return KindAndVersion{SymbolKind::kRmqr, v};
      }
    }
    return std::nullopt;
  }
  const std::optional<int> number = SmallNumber(text);
  if (!number || *number > VersionCount(SymbolKind::kQr)) return std::nullopt;
  return KindAndVersion{SymbolKind::kQr, *number};
}

}  // namespace pelorim
