// SPDX-License-Identifier: MIT
// What the verdict's reader programs (pelorim-read with zxing-cpp, pelorim-read-zbar with zbar)
// share: take picture messages from standard input until it ends, decode each, write an answer
// message for each to standard output (reader_protocol.h). Each reader is a program of its own so
// that a failed assertion or a hang in it ends only that process, and so that starting one loads
// only its own libraries.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "verdict/reader_protocol.h"

namespace pelorim::reader {

// The symbols a reader is asked to look for (the program's second argument).
enum class Symbols : std::uint8_t { kQr, kMicroQr };

// Decodes a grey picture of width x height levels.
using Decoder = ReaderAnswer (*)(const std::vector<std::uint8_t>& grey, int width, int height,
                                 Symbols symbols);

// An answer that says why the reader failed.
ReaderAnswer FailedAnswer(const std::string& why);

// The whole program: argv[1] must be reader (or absent), argv[2] one of the symbols the reader
// reads (kQrArgument, or kMicroQrArgument when micro_qr; absent: QR). Exit status 0 when the
// input ended after whole pictures, each answered; 2 for other arguments, input that is not
// picture messages (the pictures before it answered) or an answer that could not be written.
int RunReaderProgram(int argc, char** argv, std::string_view reader, bool micro_qr, Decoder decode);

}  // namespace pelorim::reader
