// SPDX-License-Identifier: MIT
#include "generation/generation.h"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "generation/text_encoding.h"
#include "render/scaling.h"
#include "render/symbol_picture.h"

namespace pelorim {

Generation Generate(QRCode& encoder, const GenerationRequest& request) {
  // A picture of 32768 x 32768 pixels takes 1 GiB already; larger sizes are refused before the
  // scaling allocates its tables and rows.
  if (request.size > kMaxDrawnSide) {
    throw std::invalid_argument("the saved picture size must be at most " +
                                std::to_string(kMaxDrawnSide));
  }
  Generation generation;
  ConvertedText converted = ConvertText(request.text, request.code_page);
  generation.bytes = std::move(converted.bytes);
  generation.replaced_characters = converted.replaced;
  // Segments start only where characters start. The encoder reads Shift JIS itself, and no
  // byte inside a UTF-8 character is a digit or a letter; the other multi-byte code pages tell it.
  const int code_page = request.code_page;
  std::vector<std::uint8_t> starts;
  if (IsMultiByteCodePage(code_page) && code_page != kCodePageUtf8 &&
      code_page != kCodePageShiftJis) {
    starts = CharacterStarts(generation.bytes, code_page);
  }
  const InputText text = starts.empty() ? InputText(KanjiModeFor(code_page)) : InputText(starts);
  EncodeResult result = encoder.EncodeSymbol(generation.bytes, request.version, request.level,
                                             request.mask, text, request.eci);
  if (EncodeFailure* failure = std::get_if<EncodeFailure>(&result)) {
    generation.failure = *failure;
    return generation;
  }
  generation.symbol = std::move(std::get<Symbol>(result));
  if (!request.one_pixel_picture && request.size <= 0) return generation;
  generation.picture = SymbolPicture(*generation.symbol, request.background, request.foreground);
  if (request.size > 0)
    generation.saved_picture = ScaleForSaving(*generation.picture, request.size);
  return generation;
}

}  // namespace pelorim
