// SPDX-License-Identifier: MIT
// The rectangular Micro QR Code (rMQR, ISO/IEC 23941) encoder: the 32 sizes R7x43 ... R17x139
// (versions 1 ... 32 of kRmqrSizes, symbol_kind.h), levels M and H, finder and sub-finder
// patterns, one fixed data mask and 18 bits of format information in two places. The symbol it
// makes is a Symbol of kind SymbolKind::kRmqr.
#pragma once

#include <cstdint>
#include <span>

#include "coding/finite_field.h"
#include "encoder/qr_code.h"

namespace pelorim {

// The heights of the rMQR sizes run from 7 to 17 modules: the limits of the automatic choice.
inline constexpr int kRmqrMinHeight = 7;
inline constexpr int kRmqrMaxHeight = 17;

// Makes an rMQR symbol of data in field (the GF(256) of QRCode::Field()); QRCode::EncodeRmqrSymbol
// does the same with the encoder's Reed-Solomon coder, kept from call to call.
// version: 1 ... 32 that size; 0 or above 32 the size of least area that holds the data (of two
// with the same area the lower), among the sizes at most max_height (kRmqrMinHeight ...
// kRmqrMaxHeight) modules high; negative no symbol. level: kLevelM or kLevelH; kNoLevel the
// highest of the two that still holds the data in the size (an automatic size is then the
// smallest that holds the data at M); L and Q give the failure kNoSuchLevel. text as for
// QRCode::EncodeSymbol: the segments are QR's, with 3-bit mode indicators and the count widths of
// the size. The symbol's mask is 0: rMQR has one mask and no mask number. Throws
// std::invalid_argument for a max_height out of range, and as QRCode::EncodeSymbol for text.
EncodeResult EncodeRmqrSymbol(const FiniteField& field, std::span<const std::uint8_t> data,
                              int version, int level, InputText text,
                              int max_height = kRmqrMaxHeight);

}  // namespace pelorim
