// SPDX-License-Identifier: MIT
// The files and clipboard data the window gives out: the symbol as PNG, SVG, PDF or BMP, with
// the logo laid over it when asked. Without a logo every format goes through the writers the
// command-line tool uses (EncodePng, EncodeSvg, EncodePdf, EncodeBmp); a logo makes PNG and BMP
// full-colour pictures, which Qt's image writers encode, while SVG and PDF embed the logo as an
// image over the vector symbol.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <array>
#include <optional>

#include "render/picture.h"

namespace pelorim {

enum class ExportFormat { kPng, kSvg, kPdf, kBmp };

struct ExportFormatEntry {
  ExportFormat format;
  const char* filter;  // Qt's form, "description (*.suffix)"
  const char* suffix;
};

// In the order the save dialog offers them; PNG first, the default.
inline constexpr std::array<ExportFormatEntry, 4> kExportFormats{{
    {ExportFormat::kPng, "PNG 图片 (*.png)", "png"},
    {ExportFormat::kSvg, "SVG 矢量图 (*.svg)", "svg"},
    {ExportFormat::kPdf, "PDF 文档 (*.pdf)", "pdf"},
    {ExportFormat::kBmp, "BMP 图片 (*.bmp)", "bmp"},
}};

// The format a file name asks for by its suffix (any case), if it names one of kExportFormats.
std::optional<ExportFormat> FormatOfSuffix(const QString& path);

// What to export: the symbol picture at one pixel per module with its margin, the picture the
// save button writes (size x size pixels), and the logo when it is to be included.
struct ExportSource {
  Picture symbol_picture;
  Picture saved_picture;
  std::optional<QImage> logo;
};

// The vector formats draw each module this many units (SVG) or points (PDF), so that the page is
// about as large as the chosen size: at least 1.
int VectorScale(const ExportSource& source);

// The picture as an RGB image, pixel for pixel.
QImage ImageOf(const Picture& picture);

// The file's bytes. Throws std::exception when a writer fails.
QByteArray ExportBytes(const ExportSource& source, ExportFormat format);

// The saved picture with the logo drawn over it (when there is one), for the clipboard and drag.
QImage ExportImage(const ExportSource& source);

}  // namespace pelorim
