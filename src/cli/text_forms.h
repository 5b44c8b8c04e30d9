// SPDX-License-Identifier: MIT
// The text forms of a symbol that pelorim-cli writes: the --info line, the txt and utf8 types.
#pragma once

#include <string>

#include "encoder/qr_code.h"

namespace pelorim::cli {

// The --info line: {"version":5,"level":"H","mask":0,"size":37,"segments":[...],"data_bits":...,
// "capacity_bits":...}, without a line break. Micro QR Code and rMQR name their version ("M2",
// "R7x43"; M1 has "level":null) and add "symbol" ("micro", "rmqr"), "width" and "height" after
// "size". with_penalty adds
// "penalty" (the symbol's mask penalty, QR only) after "mask"; an eci other than kNoEci comes
// first in the segments, as {"mode":"eci","value":26}.
std::string InfoJson(const Symbol& symbol, bool with_penalty = false, int eci = kNoEci);

// The txt form: the symbol's own modules without margin, one row per line, "1" dark, "0" light.
std::string TextModules(const Symbol& symbol);

// The utf8 form: the symbol with margin light modules on every side, two module rows per line
// of block characters. Light modules are drawn ("█", "▀", "▄") and dark ones left blank, for a
// terminal with light text on a dark background.
std::string BlockCharacters(const Symbol& symbol, int margin);

// The utf8i form: as utf8, but the dark modules drawn and the light ones left blank, for a
// terminal with dark text on a light background.
std::string DarkBlockCharacters(const Symbol& symbol, int margin);

// The ascii form: one line per module row with margin light modules on every side, each module
// two characters, "##" dark and two spaces light.
std::string AsciiModules(const Symbol& symbol, int margin);

// The ansi form: as ascii, each module two spaces on a background colour (ESC [47m white light,
// ESC [40m black dark), ESC [0m at the end of every line, so that it reads the same on dark and
// light terminals.
std::string AnsiModules(const Symbol& symbol, int margin);

}  // namespace pelorim::cli
