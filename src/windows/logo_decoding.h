// SPDX-License-Identifier: MIT
// Decoding a logo picture from the bytes of its file, within limits that keep a hostile file from
// exhausting memory, and the form in which the decoder program (pelorim-decode-logo) hands the
// result back to the window. Qt's image readers only (Qt GUI), no widgets.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <optional>

#include "windows/logo_file.h"

class QIODevice;

namespace pelorim {

struct LogoDecoding {
  enum class Outcome : quint8 {
    kLoaded,
    kNotLoadable,    // no picture the readers take, or a file cut short
    kFileTooLarge,   // more than kLogoFileLimitBytes
    kTooManyPixels,  // more than kLogoPixelLimit, size as declared
  };
  Outcome outcome = Outcome::kNotLoadable;
  QSize size;    // kTooManyPixels: the picture's size; kLoaded: the image's
  QImage image;  // kLoaded: as the reader made it
};

// The content of device up to its end, whatever size the file had when opened (a file that
// shrinks meanwhile gives fewer bytes), but no more than kLogoFileLimitBytes + 1 bytes, which
// DecodeLogo refuses; std::nullopt when it cannot be read.
std::optional<QByteArray> ReadLogoFile(QIODevice& device);

// Decodes a logo file's bytes as the image reader does from the file (by content; suffix, the
// file name's suffix, only when the content names no format), refusing a picture of more than
// kLogoPixelLimit pixels before decoding it and a BMP or JPEG file cut short
// (PictureFileIsComplete over the same bytes).
LogoDecoding DecodeLogo(const QByteArray& file, const QByteArray& suffix = {});

// The decoder program's answer on its standard output, and that answer read back: std::nullopt
// when it is cut short or malformed (a decoder that died while writing).
QByteArray SerializeLogoDecoding(const LogoDecoding& decoding);
std::optional<LogoDecoding> ParseLogoDecoding(const QByteArray& answer);

// The suffix handed to DecodeLogo for a path: lower case, letters and digits, at most 8 of them;
// empty otherwise.
QByteArray LogoSuffixOf(const QString& path);

}  // namespace pelorim
