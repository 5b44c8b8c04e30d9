// SPDX-License-Identifier: MIT
#include "generation/generation.h"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "encoder/micro_qr.h"
#include "encoder/rmqr.h"
#include "generation/text_encoding.h"
#include "render/scaling.h"
#include "render/symbol_picture.h"

namespace pelorim {

namespace {

// The encoder of the kind of symbol asked for.
EncodeResult EncodeOfKind(QRCode& encoder, const GenerationRequest& request,
                          std::span<const std::uint8_t> bytes, InputText text) {
  switch (request.kind) {
    case SymbolKind::kQr:
      break;
    case SymbolKind::kMicroQr:
      return EncodeMicroSymbol(encoder.Field(), bytes, request.version, request.level, request.mask,
                               text);
    case SymbolKind::kRmqr:
      return encoder.EncodeRmqrSymbol(bytes, request.version, request.level, text,
                                      request.rmqr_max_height);
  }
  return encoder.EncodeSymbol(bytes, request.version, request.level, request.mask, text,
                              request.eci);
}

// A picture of 32768 x 32768 pixels takes 1 GiB already; larger sizes are refused before the
// scaling allocates its tables and rows.
void CheckSize(const GenerationRequest& request) {
  if (request.size > kMaxDrawnSide) {
    throw std::invalid_argument("the saved picture size must be at most " +
                                std::to_string(kMaxDrawnSide));
  }
}

// Both pictures of the symbol made.
void DrawPictures(Generation& generation, const GenerationRequest& request) {
  if (!request.one_pixel_picture && request.size <= 0) return;
  generation.picture = SymbolPicture(*generation.symbol, request.background, request.foreground);
  if (request.size > 0)
    generation.saved_picture = ScaleForSaving(*generation.picture, request.size);
}

// Where the characters of bytes in code_page start, for the encoder (segment.h): empty where it
// knows them itself (single-byte code pages, Shift JIS, and UTF-8 unless utf8 is true: no byte
// inside a UTF-8 character is a digit or a letter, but a cut between symbols needs its starts).
std::vector<std::uint8_t> StartsFor(std::span<const std::uint8_t> bytes, int code_page, bool utf8) {
  if (!IsMultiByteCodePage(code_page) || code_page == kCodePageShiftJis) return {};
  if (code_page == kCodePageUtf8 && !utf8) return {};
  return CharacterStarts(bytes, code_page);
}

}  // namespace

Generation Generate(QRCode& encoder, const GenerationRequest& request) {
  CheckSize(request);
  Generation generation;
  ConvertedText converted = ConvertText(request.text, request.code_page);
  generation.bytes = std::move(converted.bytes);
  generation.replaced_characters = converted.replaced;
  // Segments start only where characters start.
  const std::vector<std::uint8_t> starts = StartsFor(generation.bytes, request.code_page, false);
  const InputText text =
      starts.empty() ? InputText(KanjiModeFor(request.code_page)) : InputText(starts);
  EncodeResult result = EncodeOfKind(encoder, request, generation.bytes, text);
  if (EncodeFailure* failure = std::get_if<EncodeFailure>(&result)) {
    generation.failure = *failure;
    return generation;
  }
  generation.symbol = std::move(std::get<Symbol>(result));
  DrawPictures(generation, request);
  return generation;
}

SequenceGeneration GenerateSequence(QRCode& encoder, const GenerationRequest& request, int count) {
  CheckSize(request);
  if (request.kind != SymbolKind::kQr) {
    throw std::invalid_argument("Structured Append is for QR Code symbols only");
  }
  SequenceGeneration sequence;
  ConvertedText converted = ConvertText(request.text, request.code_page);
  sequence.bytes = std::move(converted.bytes);
  sequence.replaced_characters = converted.replaced;
  // The parts are cut between characters, those of UTF-8 too.
  const std::vector<std::uint8_t> starts = StartsFor(sequence.bytes, request.code_page, true);
  const InputText text =
      starts.empty() ? InputText(KanjiModeFor(request.code_page)) : InputText(starts);
  SequenceResult result = EncodeSequence(encoder, sequence.bytes, count, request.version,
                                         request.level, request.mask, text, request.eci);
  if (SequenceFailure* failure = std::get_if<SequenceFailure>(&result)) {
    sequence.failure = *failure;
    return sequence;
  }
  for (SequencePart& part : std::get<std::vector<SequencePart>>(result)) {
    Generation& generation = sequence.parts.emplace_back();
    const auto first = sequence.bytes.begin() + part.first_byte;
    generation.bytes.assign(first, first + part.byte_count);
    generation.symbol = std::move(part.symbol);
    if (part.header.count > 1) generation.structured_append = part.header;
    // The characters that became "?" are told once, with the first part.
    if (sequence.parts.size() == 1) generation.replaced_characters = sequence.replaced_characters;
    DrawPictures(generation, request);
  }
  return sequence;
}

}  // namespace pelorim
