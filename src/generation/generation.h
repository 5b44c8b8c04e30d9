// SPDX-License-Identifier: MIT
// The one generation routine behind the window's preview, its saved picture and the
// command-line tool: a plain request in, the symbol and its pictures out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "encoder/qr_code.h"
#include "encoder/structured_append.h"
#include "render/picture.h"
#include "render/symbol_picture.h"

namespace pelorim {

// What the window's controls say, in the encoder's terms.
struct GenerationRequest {
  std::string text;  // UTF-8
  SymbolKind kind = SymbolKind::kQr;
  int version = 0;           // 0 automatic, 1 ... VersionCount(kind): 1 ... 40 for QR
  int level = kLevelH;       // 1 ... 4; for Micro QR and rMQR also kNoLevel: the highest that fits
  int mask = -1;             // -1 automatic (pattern 0), 0 ... 7
  int rmqr_max_height = 17;  // rMQR with an automatic size: the greatest height, 7 ... 17
  int eci = kNoEci;          // an ECI designator's assignment number, or none
  int code_page = 65001;     // kCodePageUtf8, or the code page of "ANSI"
  int size = 200;            // the saved picture is size x size pixels; 0 or less: none;
                             // above kMaxDrawnSide: std::invalid_argument
  Colour background = kWhite;
  Colour foreground = kBlack;
  bool one_pixel_picture = true;  // false: no picture at one pixel a module, unless size > 0
};

struct Generation {
  std::vector<std::uint8_t> bytes;       // the text as the encoder saw it
  int replaced_characters = 0;           // characters of the text that became "?" in bytes
  std::optional<Symbol> symbol;          // empty when the text does not fit
  std::optional<EncodeFailure> failure;  // why, when symbol is empty
  std::optional<Picture> picture;        // (width+4) x (height+4), one pixel per module, when
                                         // asked for
  std::optional<Picture> saved_picture;  // size x size, as the save button writes it
  // When the symbol is one part of a Structured Append sequence (GenerateSequence): its header;
  // bytes are then this part's bytes.
  std::optional<StructuredAppendHeader> structured_append;
};

// Converts the text, encodes it once and draws both pictures. Throws std::invalid_argument for a
// code page ConvertFromUtf8 does not support and for a size above kMaxDrawnSide.
Generation Generate(QRCode& encoder, const GenerationRequest& request);

// A text split over several symbols read as one message (Structured Append).
struct SequenceGeneration {
  std::vector<std::uint8_t> bytes;  // the whole text as the encoder saw it
  int replaced_characters = 0;      // characters of the text that became "?" in bytes
  // Each part as Generate makes a symbol: its bytes, symbol, pictures and structured_append
  // header (none when the count was kSplitAuto and one plain symbol holds the text). Empty when
  // the text does not fit.
  std::vector<Generation> parts;
  std::optional<SequenceFailure> failure;  // why, when parts is empty
};

// Converts the text and splits it into count symbols (2 ... 16, or kSplitAuto; see
// EncodeSequence), cut between the characters of its code page, with both pictures of each
// part. Throws as Generate.
SequenceGeneration GenerateSequence(QRCode& encoder, const GenerationRequest& request, int count);

}  // namespace pelorim
