// SPDX-License-Identifier: MIT
#include "windows/picture_export.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPainter>
#include <string>
#include <vector>

#include "render/image_files.h"
#include "render/pdf_file.h"
#include "render/png_file.h"
#include "windows/main_window_model.h"

namespace pelorim {

namespace {

// The QByteArray constructor copies the bytes, so the vector may be a temporary, as it is in the
// calls below.
QByteArray FromBytes(const std::vector<std::uint8_t>& bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<qsizetype>(bytes.size()));
}

// Qt reports a failed or unsupported encoding by returning false; throwing here turns that into
// the exception ExportBytes promises.
QByteArray Encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, format)) throw std::runtime_error("cannot encode the picture");
  return bytes;
}

// The logo's square over a picture of side pixels (or units, or points).
QRectF LogoRect(double side) {
  const LogoPlace place = LogoPlaceOver(side);
  return QRectF(place.left, place.top, place.side, place.side);
}

// The SVG document of the symbol with the logo as an embedded PNG image over it.
QByteArray SvgWithLogo(const ExportSource& source, int scale) {
  QByteArray svg = QByteArray::fromStdString(EncodeSvg(source.symbol_picture, scale));
  if (!source.logo) return svg;
  // The document's units are modules (its viewBox); scale sizes it.
  const QRectF place = LogoRect(static_cast<double>(source.symbol_picture.width));
  // QByteArray::number writes a decimal point whatever the locale, as SVG needs. The PNG travels
  // inside the document as base64, so the file needs no second one beside it; preserveAspectRatio
  // "none" stretches the logo to fill its square.
  const QByteArray image = QByteArrayLiteral("<image x=\"") + QByteArray::number(place.x()) +
                           "\" y=\"" + QByteArray::number(place.y()) + "\" width=\"" +
                           QByteArray::number(place.width()) + "\" height=\"" +
                           QByteArray::number(place.height()) +
                           "\" preserveAspectRatio=\"none\" href=\"data:image/png;base64," +
                           Encoded(*source.logo, "PNG").toBase64() + "\"/>\n";
  // SVG paints in document order, so the image goes in just before the closing tag to lie over the
  // modules.
  const qsizetype end = svg.lastIndexOf("</svg>");
  if (end < 0) throw std::runtime_error("the SVG document has no end");
  svg.insert(end, image);
  return svg;
}

QByteArray PdfWithLogo(const ExportSource& source, int scale) {
  std::optional<PdfImage> image;
  if (source.logo) {
    const QImage rgb = source.logo->convertToFormat(QImage::Format_RGB888);
    PdfImage logo;
    logo.width = rgb.width();
    logo.height = rgb.height();
    logo.rgb.reserve(static_cast<std::size_t>(rgb.width()) * rgb.height() * 3);
    for (int y = 0; y < rgb.height(); ++y) {
      const uchar* line = rgb.constScanLine(y);
      // Copied row by row because QImage pads each row to a multiple of 4 bytes: a logo 5 pixels
      // wide has 15 bytes of colour in a 16-byte row, and copying the whole block would shear the
      // picture.
      logo.rgb.insert(logo.rgb.end(), line, line + 3 * rgb.width());
    }
    // In points, unlike the SVG's modules, so the scale is multiplied in: 29 modules at scale 10
    // make a side of 290.
    const QRectF place = LogoRect(static_cast<double>(source.symbol_picture.width) * scale);
    logo.left = place.x();
    logo.top = place.y();
    logo.shown_width = place.width();
    logo.shown_height = place.height();
    image = std::move(logo);
  }
  return FromBytes(EncodePdf(source.symbol_picture, scale, image));
}

}  // namespace

QImage ImageOf(const Picture& picture) {
  QImage image(picture.width, picture.height, QImage::Format_RGB888);
  for (int y = 0; y < picture.height; ++y) {
    // The row pointer is fetched for each y since rows may be padded; within a row the bytes run
    // red, green, blue.
    uchar* line = image.scanLine(y);
    for (int x = 0; x < picture.width; ++x) {
      const Colour colour = picture.ColourAt(x, y);
      line[3 * x] = colour.red;
      line[3 * x + 1] = colour.green;
      line[3 * x + 2] = colour.blue;
    }
  }
  return image;
}

// Only what follows the last dot counts: "code.v2.SVG" gives SVG, while a name without a dot gives
// nullopt.
std::optional<ExportFormat> FormatOfSuffix(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  for (const ExportFormatEntry& entry : kExportFormats) {
    if (suffix == QLatin1String(entry.suffix)) return entry.format;
  }
  return std::nullopt;
}

int VectorScale(const ExportSource& source) {
  // Whole division rounds down: 300 pixels over 29 modules give 10, a page of 290. The inner max
  // prevents division by zero, the outer one keeps the scale at 1 when the saved picture is
  // narrower than the symbol.
  return std::max(1, source.saved_picture.width / std::max(1, source.symbol_picture.width));
}

QImage ExportImage(const ExportSource& source) {
  QImage image = ImageOf(source.saved_picture);
  if (source.logo) {
    // The painter lives only in this block, so painting has ended before the image is returned.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(LogoRect(image.width()), *source.logo);
  }
  return image;
}

// PNG and BMP start from saved_picture, SVG and PDF from symbol_picture enlarged by VectorScale,
// so the two kinds can differ slightly in size.
QByteArray ExportBytes(const ExportSource& source, ExportFormat format) {
  switch (format) {
    case ExportFormat::kPng:
      if (!source.logo) return FromBytes(EncodePng(source.saved_picture));
      return Encoded(ExportImage(source), "PNG");
    case ExportFormat::kBmp:
      if (!source.logo) return FromBytes(EncodeBmp(source.saved_picture));
      return Encoded(ExportImage(source).convertToFormat(QImage::Format_RGB888), "BMP");
    case ExportFormat::kSvg:
      return SvgWithLogo(source, VectorScale(source));
    case ExportFormat::kPdf:
      return PdfWithLogo(source, VectorScale(source));
  }
  // Reached just for a value outside the enumerators, which yields empty bytes and no exception.
  return {};
}

}  // namespace pelorim
