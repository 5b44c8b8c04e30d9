// SPDX-License-Identifier: MIT
// The kinds of symbol the encoder makes and how their versions are named: QR Code (versions 1 to
// 40), Micro QR Code (M1 to M4, ISO/IEC 18004) and rectangular Micro QR Code (rMQR, R7x43 to
// R17x139, ISO/IEC 23941). A version is a number within its kind: 1 ... 40 for QR, 1 ... 4 for
// M1 ... M4, 1 ... 32 for the rMQR sizes in the order of kRmqrSizes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pelorim {

enum class SymbolKind : std::uint8_t { kQr, kMicroQr, kRmqr };

// "qr", "micro" or "rmqr": the names of --symbol and of the --info line.
std::string_view SymbolKindName(SymbolKind kind);
// The kind named so (as SymbolKindName writes it, any case); std::nullopt for another name.
std::optional<SymbolKind> SymbolKindFromName(std::string_view name);

inline constexpr int kMaxMicroVersion = 4;  // M4
inline constexpr int kRmqrSizeCount = 32;

// The modules of one rMQR size: width x height, the width first as in "R7x43"'s 43 x 7.
struct GridSize {
  int width = 0;
  int height = 0;
  friend constexpr bool operator==(const GridSize&, const GridSize&) = default;
};

// The 32 rMQR sizes (ISO/IEC 23941, Table 1), version 1 ... 32 at index 0 ... 31: by height,
// then by width.
inline constexpr std::array<GridSize, kRmqrSizeCount> kRmqrSizes{{
    {43, 7},  {59, 7},  {77, 7},   {99, 7},  {139, 7}, {43, 9},   {59, 9},  {77, 9},
    {99, 9},  {139, 9}, {27, 11},  {43, 11}, {59, 11}, {77, 11},  {99, 11}, {139, 11},
    {27, 13}, {43, 13}, {59, 13},  {77, 13}, {99, 13}, {139, 13}, {43, 15}, {59, 15},
    {77, 15}, {99, 15}, {139, 15}, {43, 17}, {59, 17}, {77, 17},  {99, 17}, {139, 17},
}};

// The number of versions of a kind: 40, 4 or 32.
int VersionCount(SymbolKind kind);

// The modules of version (1 ... VersionCount(kind)) of kind: QR 4v+17 square, Micro QR 2v+9
// square, rMQR from kRmqrSizes. {0, 0} for a version outside the range.
GridSize SymbolGridSize(SymbolKind kind, int version);

// Whether version (1 ... VersionCount(kind), or 0 for any version of kind) has the
// error-correction level (1 ... 4 for L, M, Q, H): every QR version all four; Micro QR M1 none
// (error detection only), M2 and M3 L and M, M4 L, M and Q; rMQR M and H.
bool HasLevel(SymbolKind kind, int version, int level);

// How a version is written: "5" for QR, "M2" for Micro QR, "R7x43" for rMQR (height x width).
// "?" for a version outside the range.
std::string VersionName(SymbolKind kind, int version);

// A version as a user writes it: "M1" ... "M4" (any case) a Micro QR version, "R7x43" ...
// "R17x139" (any case) an rMQR size, "1" ... "40" a QR version. std::nullopt for anything else,
// "0" and "auto" included (they name no kind).
struct KindAndVersion {
  SymbolKind kind = SymbolKind::kQr;
  int version = 0;
  friend constexpr bool operator==(const KindAndVersion&, const KindAndVersion&) = default;
};
std::optional<KindAndVersion> ParseVersionName(std::string_view text);

}  // namespace pelorim
