// The text forms of a symbol that pelorim-cli writes: the --info line, the txt and utf8 types.
#pragma once

#include <string>

#include "encoder/qr_code.h"

namespace pelorim::cli {

// The --info line: {"version":5,"level":"H","mask":0,"size":37,"segments":[...],"data_bits":...,
// "capacity_bits":...}, without a line break.
std::string InfoJson(const Symbol& symbol);

// The txt form: the symbol's own modules without margin, one row per line, "1" dark, "0" light.
std::string TextModules(const Symbol& symbol);

// The utf8 form: the symbol with margin light modules on every side, two module rows per line
// of block characters. Light modules are drawn ("█", "▀", "▄") and dark ones left blank, for a
// terminal with light text on a dark background.
std::string BlockCharacters(const Symbol& symbol, int margin);

}  // namespace pelorim::cli
