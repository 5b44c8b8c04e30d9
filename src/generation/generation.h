// The one generation routine behind the window's preview, its saved picture and the
// command-line tool: a plain request in, the symbol and its pictures out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "encoder/qr_code.h"
#include "render/picture.h"

namespace pelorim {

// What the window's controls say, in the encoder's terms.
struct GenerationRequest {
  std::string text;                // UTF-8
  int version = 0;                 // 0 automatic, 1 ... 40
  int level = kLevelH;             // 1 ... 4
  int mask = -1;                   // -1 automatic (pattern 0), 0 ... 7
  int code_page = 65001;           // kCodePageUtf8, or the code page of "ANSI"
  int size = 200;                  // the saved picture is size x size pixels; 0: none
  Colour background = kWhite;
  Colour foreground = kBlack;
};

struct Generation {
  std::vector<std::uint8_t> bytes;        // the text as the encoder saw it
  std::optional<Symbol> symbol;           // empty when the text does not fit
  std::optional<EncodeFailure> failure;   // why, when symbol is empty
  std::optional<Picture> picture;         // (n+4) x (n+4), one pixel per module
  std::optional<Picture> saved_picture;   // size x size, as the save button writes it
};

// Converts the text, encodes it once and draws both pictures.
Generation Generate(QRCode& encoder, const GenerationRequest& request);

}  // namespace pelorim
