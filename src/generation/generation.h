// SPDX-License-Identifier: MIT
// The one generation routine behind the window's preview, its saved picture and the
// command-line tool: a plain request in, the symbol and its pictures out.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "encoder/qr_code.h"
#include "render/picture.h"

namespace pelorim {

// What the window's controls say, in the encoder's terms.
struct GenerationRequest {
  std::string text;       // UTF-8
  int version = 0;        // 0 automatic, 1 ... 40
  int level = kLevelH;    // 1 ... 4
  int mask = -1;          // -1 automatic (pattern 0), 0 ... 7
  int eci = kNoEci;       // an ECI designator's assignment number, or none
  int code_page = 65001;  // kCodePageUtf8, or the code page of "ANSI"
  int size = 200;         // the saved picture is size x size pixels; 0 or less: none;
                          // above kMaxDrawnSide: std::invalid_argument
  Colour background = kWhite;
  Colour foreground = kBlack;
};

struct Generation {
  std::vector<std::uint8_t> bytes;       // the text as the encoder saw it
  int replaced_characters = 0;           // characters of the text that became "?" in bytes
  std::optional<Symbol> symbol;          // empty when the text does not fit
  std::optional<EncodeFailure> failure;  // why, when symbol is empty
  std::optional<Picture> picture;        // (n+4) x (n+4), one pixel per module
  std::optional<Picture> saved_picture;  // size x size, as the save button writes it
};

// Converts the text, encodes it once and draws both pictures. Throws std::invalid_argument for a
// code page ConvertFromUtf8 does not support and for a size above kMaxDrawnSide.
Generation Generate(QRCode& encoder, const GenerationRequest& request);

inline constexpr int kMaxDrawnSide = 32768;

// The symbol with a light margin of margin modules on every side, scale x scale pixels per
// module: (size + 2 * margin) * scale pixels square. margin 0 ... 1000, scale 1 ... 1000 and the
// side at most kMaxDrawnSide, else std::invalid_argument. With margin 2 and scale 1 it is the
// symbol picture.
Picture DrawSymbol(const Symbol& symbol, int margin, int scale, Colour background = kWhite,
                   Colour foreground = kBlack);

// One entry of the window's background colour list.
struct NamedColour {
  std::string_view name;
  Colour colour;
};

// The window's thirteen background colours, in the list's order, from their 0x00BBGGRR values.
inline constexpr std::array<NamedColour, 13> kBackgroundColours{{
    {"白色", Colour::FromBgr(0xFFFFFF)},
    {"浅灰", Colour::FromBgr(0xC0C0C0)},
    {"灰色", Colour::FromBgr(0x808080)},
    {"黑色", Colour::FromBgr(0x000000)},
    {"浅绿", Colour::FromBgr(0x80FF80)},
    {"亮绿", Colour::FromBgr(0x40FF00)},
    {"纯绿", Colour::FromBgr(0x00FF00)},
    {"深绿", Colour::FromBgr(0x008000)},
    {"黑绿", Colour::FromBgr(0x004000)},
    {"浅粉", Colour::FromBgr(0xFF80FF)},
    {"紫红", Colour::FromBgr(0xFF00FF)},
    {"紫色", Colour::FromBgr(0x800080)},
    {"酱紫", Colour::FromBgr(0x400040)},
}};

}  // namespace pelorim
