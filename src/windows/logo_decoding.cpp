// SPDX-License-Identifier: MIT
#include "windows/logo_decoding.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDataStream>
#include <QFileInfo>
#include <QIODevice>
#include <QImageReader>
#include <QList>
#include <QMap>
#include <span>

#include "windows/logo_file.h"

namespace pelorim {

namespace {

PictureFileKind KindOfFormat(const QByteArray& format) {
  if (format == "bmp") return PictureFileKind::kBmp;
  if (format == "jpeg" || format == "jpg") return PictureFileKind::kJpeg;
  return PictureFileKind::kOther;
}

bool TooManyPixels(QSize size) {
  return qint64{size.width()} * size.height() > kLogoPixelLimit;
}

// The answer starts with these four bytes and its version.
constexpr quint32 kAnswerMagic = 0x504C474F;  // "PLGO"
constexpr quint32 kAnswerVersion = 1;
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_0;

}  // namespace

std::optional<QByteArray> ReadLogoFile(QIODevice& device) {
  QByteArray file;
  char chunk[1 << 16];
  while (true) {
    const qint64 got = device.read(chunk, sizeof chunk);
    if (got < 0) return std::nullopt;
    if (got == 0 && (device.atEnd() || !device.waitForReadyRead(-1))) break;
    file.append(chunk, static_cast<qsizetype>(got));
    if (file.size() > kLogoFileLimitBytes) break;  // enough to know that it is too large
  }
  return file;
}

LogoDecoding DecodeLogo(const QByteArray& file, const QByteArray& suffix) {
  LogoDecoding decoding;
  if (file.size() > kLogoFileLimitBytes) {
    decoding.outcome = LogoDecoding::Outcome::kFileTooLarge;
    return decoding;
  }
  QBuffer buffer;
  buffer.setData(file);
  if (!buffer.open(QIODevice::ReadOnly)) return decoding;
  QImageReader::setAllocationLimit(kLogoAllocationLimitMb);
  QImageReader reader(&buffer);
  // Formats with no signature (such as TGA) are known by the file's suffix only.
  if (!reader.canRead() && !suffix.isEmpty()) reader.setFormat(suffix);
  const QByteArray format = reader.format();  // as the content says; empty once read
  if (const QSize declared = reader.size(); declared.isValid() && TooManyPixels(declared)) {
    decoding.outcome = LogoDecoding::Outcome::kTooManyPixels;
    decoding.size = declared;
    return decoding;
  }
  QImage image = reader.read();
  if (image.isNull()) return decoding;
  if (TooManyPixels(image.size())) {  // a reader that declared no size, or another one
    decoding.outcome = LogoDecoding::Outcome::kTooManyPixels;
    decoding.size = image.size();
    return decoding;
  }
  // A file cut short is no loadable picture either, even where the reader makes one up.
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(file.constData()),
                                            static_cast<std::size_t>(file.size()));
  if (!PictureFileIsComplete(bytes, KindOfFormat(format))) return decoding;
  decoding.outcome = LogoDecoding::Outcome::kLoaded;
  decoding.size = image.size();
  decoding.image = std::move(image);
  return decoding;
}

QByteArray SerializeLogoDecoding(const LogoDecoding& decoding) {
  QByteArray answer;
  QDataStream out(&answer, QIODevice::WriteOnly);
  out.setVersion(kStreamVersion);
  out << kAnswerMagic << kAnswerVersion << static_cast<quint8>(decoding.outcome) << decoding.size;
  if (decoding.outcome != LogoDecoding::Outcome::kLoaded) return answer;
  // The image as the reader made it, with what the picture writers take from it (resolution,
  // offset, texts, colour space), so that a logo written into a file is written as before.
  const QImage& image = decoding.image;
  QMap<QString, QString> texts;
  for (const QString& key : image.textKeys())
    texts.insert(key, image.text(key));
  // A resolution the file does not give is the new image's default, which follows the screen:
  // sent as 0, so that the window's own default takes its place.
  const QImage fresh(1, 1, QImage::Format_RGB32);
  const qint32 dots_x = image.dotsPerMeterX() == fresh.dotsPerMeterX() ? 0 : image.dotsPerMeterX();
  const qint32 dots_y = image.dotsPerMeterY() == fresh.dotsPerMeterY() ? 0 : image.dotsPerMeterY();
  out << static_cast<qint32>(image.format()) << static_cast<qint32>(image.bytesPerLine()) << dots_x
      << dots_y << image.offset() << image.colorTable() << texts << image.colorSpace().iccProfile()
      << static_cast<qint64>(image.sizeInBytes());
  out.writeRawData(reinterpret_cast<const char*>(image.constBits()),
                   static_cast<int>(image.sizeInBytes()));
  return answer;
}

std::optional<LogoDecoding> ParseLogoDecoding(const QByteArray& answer) {
  QDataStream in(answer);
  in.setVersion(kStreamVersion);
  quint32 magic = 0;
  quint32 version = 0;
  quint8 outcome = 0;
  LogoDecoding decoding;
  in >> magic >> version >> outcome >> decoding.size;
  if (in.status() != QDataStream::Ok || magic != kAnswerMagic || version != kAnswerVersion ||
      outcome > static_cast<quint8>(LogoDecoding::Outcome::kTooManyPixels)) {
    return std::nullopt;
  }
  decoding.outcome = static_cast<LogoDecoding::Outcome>(outcome);
  if (decoding.outcome != LogoDecoding::Outcome::kLoaded) {
    if (!in.atEnd()) return std::nullopt;
    return decoding;
  }

  qint32 format = 0;
  qint32 bytes_per_line = 0;
  qint32 dots_x = 0;
  qint32 dots_y = 0;
  QPoint offset;
  QList<QRgb> colours;
  QMap<QString, QString> texts;
  QByteArray icc;
  qint64 pixel_bytes = 0;
  in >> format >> bytes_per_line >> dots_x >> dots_y >> offset >> colours >> texts >> icc >>
      pixel_bytes;
  const QSize size = decoding.size;
  if (in.status() != QDataStream::Ok || format <= QImage::Format_Invalid ||
      format >= QImage::NImageFormats || size.isEmpty() || TooManyPixels(size) ||
      colours.size() > 256) {
    return std::nullopt;
  }
  QImage image(size, static_cast<QImage::Format>(format));
  if (image.isNull() || image.bytesPerLine() != bytes_per_line ||
      image.sizeInBytes() != pixel_bytes) {
    return std::nullopt;
  }
  // Straight into the image: the pixels are the bulk of the answer, copied once.
  if (in.readRawData(reinterpret_cast<char*>(image.bits()), static_cast<int>(pixel_bytes)) !=
          pixel_bytes ||
      !in.atEnd()) {
    return std::nullopt;
  }
  if (!colours.isEmpty()) image.setColorTable(colours);
  if (dots_x > 0) image.setDotsPerMeterX(dots_x);
  if (dots_y > 0) image.setDotsPerMeterY(dots_y);
  image.setOffset(offset);
  for (auto text = texts.cbegin(); text != texts.cend(); ++text)
    image.setText(text.key(), text.value());
  if (!icc.isEmpty()) image.setColorSpace(QColorSpace::fromIccProfile(icc));
  decoding.image = std::move(image);
  return decoding;
}

QByteArray LogoSuffixOf(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix.isEmpty() || suffix.size() > 8) return {};
  for (const QChar c : suffix) {
    if (!(c >= QLatin1Char('a') && c <= QLatin1Char('z')) &&
        !(c >= QLatin1Char('0') && c <= QLatin1Char('9'))) {
      return {};
    }
  }
  return suffix.toLatin1();
}

}  // namespace pelorim
