// SPDX-License-Identifier: MIT
// Logos loaded by the real window off its user-interface thread: the window keeps working while
// a slow logo decodes, the logo shown stays until the new one is ready, a logo past the time, the
// pixel or the file size limit is refused with the reason in the status line, one decoder runs at
// a time, and a logo file rewritten and cut short by another program while it loads does no harm.
// The decoder program hands back the picture the image reader makes of the file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "support/no_dialogs.h"
#include "support/window_test.h"
#include "windows/logo_decoding.h"
#include "windows/logo_loader.h"

namespace pelorim {
namespace {

QByteArray Encoded(const QImage& image, const char* format, bool progressive = false) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  writer.setProgressiveScanWrite(progressive);
  EXPECT_TRUE(writer.write(image));
  return bytes;
}

QImage Filled(int width, int height, const QColor& colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

// A progressive JPEG of side x side pixels whose smallest AC scan (refining coefficients over the
// whole picture) comes copies times more: each copy is decoded again over every pixel, so the
// file is small and its decoding slow.
QByteArray RepeatedScanJpeg(int side, int copies) {
  const QByteArray jpeg = Encoded(Filled(side, side, QColor(40, 120, 200)), "JPG", true);
  const auto at = [&jpeg](qsizetype i) { return static_cast<std::uint8_t>(jpeg[i]); };
  QByteArray head = jpeg.left(2);
  std::vector<QByteArray> scans;
  qsizetype i = 2;
  while (i + 3 < jpeg.size() && at(i + 1) != 0xD9) {
    const qsizetype length = (at(i + 2) << 8) | at(i + 3);
    if (at(i + 1) != 0xDA) {
      head += jpeg.mid(i, 2 + length);
      i += 2 + length;
      continue;
    }
    // Start of scan: the entropy-coded data runs up to the next marker.
    qsizetype end = i + 2 + length;
    while (end + 1 < jpeg.size() &&
           !(at(end) == 0xFF && at(end + 1) != 0x00 && (at(end + 1) < 0xD0 || at(end + 1) > 0xD7)))
      ++end;
    scans.push_back(jpeg.mid(i, end - i));
    i = end;
  }
  QByteArray smallest;
  QByteArray all_scans;
  for (const QByteArray& scan : scans) {
    all_scans += scan;
    const int components = static_cast<std::uint8_t>(scan[4]);
    const bool ac = static_cast<std::uint8_t>(scan[5 + 2 * components]) > 0;  // spectral start
    if (ac && (smallest.isEmpty() || scan.size() < smallest.size())) smallest = scan;
  }
  EXPECT_FALSE(smallest.isEmpty());
  return head + all_scans + smallest.repeated(copies) + QByteArray("\xFF\xD9", 2);
}

// The decoder programs this test program started that are still alive (zombies included).
int DecodersRunning() {
  int running = 0;
  const QString parent = QString::number(::getpid());
  for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    QFile stat(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
    if (!stat.open(QIODevice::ReadOnly)) continue;
    // pid (comm) state ppid ...; comm holds at most 15 characters.
    const QString line = QString::fromUtf8(stat.readAll());
    const qsizetype close = line.lastIndexOf(QLatin1Char(')'));
    const QStringList after = line.mid(close + 2).split(QLatin1Char(' '));
    if (line.contains(QStringLiteral("(pelorim-decode-")) && after.size() > 1 &&
        after[1] == parent) {
      ++running;
    }
  }
  return running;
}

class LogoLoadingTest : public test_support::WindowTest<test_support::NoDialogs> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(UseScratchHome(true));
    Open(folder_.path());
  }
  QString Write(const QString& name, const QByteArray& bytes) {
    const QString path = QDir(folder_.path()).filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_EQ(file.write(bytes), bytes.size());
    return path;
  }
  QLineEdit* LogoPath() { return Find<QLineEdit>("logoPath"); }
  QImage LogoShown() { return Find<QLabel>("logoPreview")->pixmap().toImage(); }
  QString StatusText() { return Find<QLabel>("statusLine")->text(); }
  QString StatusTip() { return Find<QLabel>("statusLine")->toolTip(); }
  // A red logo, loaded and shown.
  QImage SetGoodLogo() {
    LogoPath()->setText(Write(QStringLiteral("good.png"), Encoded(Filled(40, 40, Qt::red), "PNG")));
    WaitForLogo();
    EXPECT_EQ(LogoShown().pixelColor(20, 20), QColor(Qt::red));
    return LogoShown();
  }
};

TEST_F(LogoLoadingTest, SlowLogoLeavesTheWindowWorkingKeepsTheOldOneAndIsRefusedInTime) {
  const QImage before = SetGoodLogo();
  // 20 000 copies take about 8 s to decode on a desktop processor, four times the limit.
  const QString slow = Write(QStringLiteral("slow.jpg"), RepeatedScanJpeg(3800, 20000));

  // The event loop runs on while the logo decodes: a timer ticks, typing changes the text.
  int ticks = 0;
  qint64 longest_gap = 0;  // between ticks: the longest the event loop was held up
  QElapsedTimer since_tick;
  since_tick.start();
  QTimer heartbeat;
  QObject::connect(&heartbeat, &QTimer::timeout, [&] {
    ++ticks;
    longest_gap = std::max(longest_gap, since_tick.restart());
  });
  heartbeat.start(20);
  QElapsedTimer clock;
  clock.start();
  LogoPath()->setText(slow);
  EXPECT_LT(clock.elapsed(), 1000);  // setText returns long before the decoding could end
  EXPECT_EQ(LogoShown(), before);
  QLineEdit* text = Find<QLineEdit>("textInput");
  text->setFocus();
  QTest::keyClicks(text, QStringLiteral("XYZ"));
  EXPECT_TRUE(window_->model().text().ends_with("XYZ"));
  EXPECT_FALSE(StatusText().contains(QStringLiteral("Logo")));

  const QString refusal = QStringLiteral("⚠ Logo 图片解码超过 2 秒，未载入");
  // The line keeps the symbol's summary and verdict; the refusal follows them, in full in the
  // tooltip.
  EXPECT_TRUE(QTest::qWaitFor([&] { return StatusTip().contains(refusal); }, 15000))
      << StatusTip().toStdString();
  const qint64 waited = clock.elapsed();
  EXPECT_GE(waited, kLogoDecodeTimeLimitMs * 9 / 10);  // not stopped before its time
  EXPECT_GT(ticks, 20);  // the timer ran all along (about 100 ticks in 2 s)
  RecordProperty("longest_event_loop_gap_ms", static_cast<int>(longest_gap));
  EXPECT_TRUE(StatusText().startsWith(QStringLiteral("版本 ")));
  EXPECT_EQ(LogoShown(), before);  // the old logo stays
  EXPECT_FALSE(window_->LogoLoading());
  EXPECT_EQ(DecodersRunning(), 0);  // the decoder was stopped, and reaped

  // The next change of the symbol says what it is again.
  QTest::keyClick(text, Qt::Key_A);
  EXPECT_FALSE(StatusTip().contains(refusal));
  EXPECT_EQ(LogoShown(), before);
}

TEST_F(LogoLoadingTest, OldLogoStaysUntilTheNewOneIsReady) {
  const QImage before = SetGoodLogo();
  const QString blue = Write(QStringLiteral("blue.jpg"), Encoded(Filled(64, 48, Qt::blue), "JPG"));
  LogoPath()->setText(blue);
  EXPECT_EQ(LogoShown(), before);
  WaitForLogo();
  EXPECT_GT(LogoShown().pixelColor(32, 24).blue(), 200);
  EXPECT_FALSE(StatusText().contains(QStringLiteral("Logo")));
}

TEST_F(LogoLoadingTest, LogosPastTheLimitsAreRefusedWithTheReason) {
  // A GIF declaring 65535 x 65535 pixels in 35 bytes, and a file one byte over the size limit (a
  // sparse file of zeros).
  const QByteArray gif(
      "GIF89a\xFF\xFF\xFF\xFF\x80\x00\x00\x00\x00\x00\xFF\xFF\xFF,\x00\x00\x00\x00\xFF\xFF\xFF\xFF"
      "\x00\x02\x02\x44\x01\x00;",
      35);
  const QString huge_picture = Write(QStringLiteral("huge.gif"), gif);
  const QString huge_file = Write(QStringLiteral("huge.bmp"), QByteArray());
  ASSERT_TRUE(QFile::resize(huge_file, kLogoFileLimitBytes + 1));
  const struct {
    QString path;
    QString reason;
  } cases[] = {
      {huge_picture, QStringLiteral("⚠ Logo 图片太大（65535×65535 像素，最多 4096×4096），未载入")},
      {huge_file, QStringLiteral("⚠ Logo 文件超过 64 MB，未载入")},
  };
  const QImage before = SetGoodLogo();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    LogoPath()->setText(c.path);
    WaitForLogo();
    EXPECT_TRUE(StatusTip().contains(c.reason)) << StatusTip().toStdString();
    EXPECT_EQ(LogoShown(), before);
    // A logo that loads takes the reason away.
    SetGoodLogo();
    EXPECT_FALSE(StatusText().contains(QStringLiteral("Logo")));
  }
}

TEST_F(LogoLoadingTest, EachNewPathStopsTheDecoderBefore) {
  const QImage before = SetGoodLogo();
  const QByteArray slow = RepeatedScanJpeg(3800, 20000);
  for (int i = 0; i < 5; ++i) {
    LogoPath()->setText(Write(QStringLiteral("slow%1.jpg").arg(i), slow));
    EXPECT_LE(DecodersRunning(), 1);
  }
  // A path still being typed leaves the running decoder alone.
  LogoPath()->setText(QDir(folder_.path()).filePath(QStringLiteral("slo")));
  EXPECT_TRUE(window_->LogoLoading());
  const QString blue = Write(QStringLiteral("blue.bmp"), Encoded(Filled(8, 8, Qt::blue), "BMP"));
  LogoPath()->setText(blue);
  EXPECT_LE(DecodersRunning(), 1);
  WaitForLogo();
  EXPECT_EQ(LogoShown().pixelColor(4, 4), QColor(Qt::blue));
  EXPECT_FALSE(StatusText().contains(QStringLiteral("Logo")));
  EXPECT_TRUE(QTest::qWaitFor([] { return DecodersRunning() == 0; }, 5000));
  EXPECT_NE(LogoShown(), before);
}

TEST_F(LogoLoadingTest, LogoRewrittenAndCutShortWhileItLoadsDoesNoHarm) {
  // Another program rewrites the file in place (same inode) and cuts it short, again and again,
  // while the window loads it: each load shows the whole picture or keeps the logo it had.
  QImage noise(1600, 1600, QImage::Format_RGB32);
  for (int y = 0; y < noise.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(noise.scanLine(y));
    for (int x = 0; x < noise.width(); ++x)
      line[x] = qRgb((x * 7 + y * 13) & 0xFF, (x * y) & 0xFF, (x ^ y) & 0xFF);
  }
  const QByteArray whole = Encoded(noise, "JPG");
  const QString path = Write(QStringLiteral("changing.jpg"), whole);
  SetGoodLogo();
  std::atomic<bool> stop = false;
  std::thread writer([&] {
    const QByteArray name = QFile::encodeName(path);
    for (int round = 0; !stop; ++round) {
      QFile file(path);
      if (!file.open(QIODevice::ReadWrite)) continue;
      file.write(whole);  // in place: the same file, grown back to its full length
      file.flush();
      std::this_thread::sleep_for(std::chrono::milliseconds(round % 7));
      file.resize(whole.size() / 4);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  for (int load = 0; load < 12; ++load) {
    LogoPath()->setText(load % 2 == 0 ? path : path + QStringLiteral("?"));
    LogoPath()->setText(path);
    WaitForLogo();
    const QImage shown = LogoShown();
    // Red (the old logo) or the whole noise picture, never one cut short (grey below a line).
    const QColor corner = shown.pixelColor(shown.width() - 1, shown.height() - 1);
    if (shown.size() == noise.size()) {
      EXPECT_NE(corner, QColor(128, 128, 128));
    }
  }
  stop = true;
  writer.join();
}

// The decoder program answers with the picture the image reader makes of the file itself:
// format, pixels, colours, resolution, texts and colour space, so that what the window shows and
// writes is what it was before the decoding moved out.
TEST(LogoDecoderTest, AnswersWithThePictureTheReaderMakesOfTheFile) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QImage alpha(30, 20, QImage::Format_ARGB32);
  alpha.fill(QColor(10, 200, 30, 100));
  alpha.setText(QStringLiteral("Title"), QStringLiteral("logo"));
  alpha.setDotsPerMeterX(3780);
  alpha.setDotsPerMeterY(2835);
  QImage indexed = Filled(17, 9, Qt::green).convertToFormat(QImage::Format_Indexed8);
  QImage with_profile = Filled(12, 12, Qt::yellow);
  with_profile.setColorSpace(QColorSpace::DisplayP3);
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"alpha.png", Encoded(alpha, "PNG")},
      {"indexed.png", Encoded(indexed, "PNG")},
      {"indexed.bmp", Encoded(indexed, "BMP")},
      {"profile.png", Encoded(with_profile, "PNG")},
      {"plain.jpg", Encoded(Filled(33, 21, Qt::magenta), "JPG")},
      {"progressive.jpg", Encoded(Filled(33, 21, Qt::cyan), "JPG", true)},
      {"plain.ppm", Encoded(Filled(5, 3, Qt::darkRed), "PPM")},
  };
  std::vector<QString> paths;
  for (const auto& c : cases) {
    const QString path = QDir(folder.path()).filePath(QString::fromUtf8(c.name));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(c.bytes);
    paths.push_back(path);
  }
  for (const char* name : {"baseline.jpg", "progressive.jpg", "restart.jpg", "fill.jpg", "v3.bmp",
                           "os2.bmp", "bitfields.bmp", "bitfields32.bmp", "rle8.bmp"}) {
    paths.push_back(QStringLiteral(PELORIM_LOGO_DATA_DIR "/") + QString::fromUtf8(name));
  }

  for (const QString& path : paths) {
    SCOPED_TRACE(path.toStdString());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QImage expected = QImageReader(&file).read();
    ASSERT_FALSE(expected.isNull());

    std::optional<LogoLoader::Result> result;
    LogoLoader loader(LogoLoader::DecoderBesideProgram(),
                      [&result](LogoLoader::Result done) { result = std::move(done); });
    ASSERT_TRUE(loader.Load(path));
    ASSERT_TRUE(QTest::qWaitFor([&result] { return result.has_value(); }, 10000));
    ASSERT_EQ(result->kind, LogoLoader::Result::Kind::kLoaded);
    const QImage& image = result->image;
    EXPECT_EQ(image.format(), expected.format());
    EXPECT_EQ(image, expected);
    EXPECT_EQ(image.colorTable(), expected.colorTable());
    EXPECT_EQ(image.dotsPerMeterX(), expected.dotsPerMeterX());
    EXPECT_EQ(image.dotsPerMeterY(), expected.dotsPerMeterY());
    EXPECT_EQ(image.offset(), expected.offset());
    EXPECT_EQ(image.textKeys(), expected.textKeys());
    for (const QString& key : expected.textKeys())
      EXPECT_EQ(image.text(key), expected.text(key));
    EXPECT_EQ(image.colorSpace(), expected.colorSpace());
    // The synchronous load agrees.
    const std::optional<QImage> direct = LoadLogoImage(path);
    ASSERT_TRUE(direct.has_value());
    EXPECT_EQ(*direct, expected);
  }
}

// The bytes are read once, up to the end the file has when it is read, whatever its size was
// when it was looked at: a file that shrinks in between gives its shorter content, which the
// checks then refuse as cut short, and nothing reads past it.
TEST(LogoDecoderTest, ReadsTheFileOnceAndJudgesThoseBytes) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QByteArray jpeg = Encoded(Filled(64, 64, Qt::blue), "JPG");
  const QString path = QDir(folder.path()).filePath(QStringLiteral("shrinking.jpg"));
  QFile writer(path);
  ASSERT_TRUE(writer.open(QIODevice::WriteOnly));
  writer.write(jpeg);
  writer.flush();

  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.size(), jpeg.size());  // as looked at
  ASSERT_TRUE(writer.resize(jpeg.size() / 2));
  const std::optional<QByteArray> bytes = ReadLogoFile(file);
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(*bytes, jpeg.left(jpeg.size() / 2));
  EXPECT_EQ(DecodeLogo(*bytes).outcome, LogoDecoding::Outcome::kNotLoadable);
  // Grown back, the file does not change what was read: the decoding sees the bytes it was given.
  writer.seek(0);
  writer.write(jpeg);
  writer.flush();
  EXPECT_EQ(DecodeLogo(*bytes).outcome, LogoDecoding::Outcome::kNotLoadable);
  EXPECT_EQ(DecodeLogo(jpeg).outcome, LogoDecoding::Outcome::kLoaded);
  // More than the limit is refused as too large, whatever it holds.
  QByteArray over(kLogoFileLimitBytes + 1, '\0');
  EXPECT_EQ(DecodeLogo(over).outcome, LogoDecoding::Outcome::kFileTooLarge);
}

// The answer of a decoder that died while writing it is no answer.
TEST(LogoDecoderTest, AnswerCutShortIsRefused) {
  LogoDecoding decoding;
  decoding.outcome = LogoDecoding::Outcome::kLoaded;
  decoding.image = Filled(9, 7, Qt::darkCyan);
  decoding.size = decoding.image.size();
  const QByteArray answer = SerializeLogoDecoding(decoding);
  const std::optional<LogoDecoding> whole = ParseLogoDecoding(answer);
  ASSERT_TRUE(whole.has_value());
  EXPECT_EQ(whole->image, decoding.image);
  for (const qsizetype keep :
       {qsizetype{0}, qsizetype{3}, qsizetype{12}, answer.size() / 2, answer.size() - 1}) {
    SCOPED_TRACE(keep);
    EXPECT_FALSE(ParseLogoDecoding(answer.left(keep)).has_value());
  }
  EXPECT_FALSE(ParseLogoDecoding(answer + QByteArray(1, '\0')).has_value());
}

}  // namespace
}  // namespace pelorim
