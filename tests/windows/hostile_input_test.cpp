// SPDX-License-Identifier: MIT
// The main window fed what nobody would choose on purpose, through its real widgets on the
// offscreen platform: the longest text its text box takes, pasted at once; logo files that are
// empty, cut short, no pictures, or that declare enormous dimensions; and saving onto a full or
// read-only file system or into a folder that is a file. Dialogs are answered by a stand-in.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "support/decode.h"
#include "support/picture_files.h"
#include "support/scripted_dialogs.h"
#include "support/window_test.h"
#include "windows/dialogs.h"
#include "windows/main_window.h"

namespace pelorim {
namespace {

namespace fs = std::filesystem;

QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

bool WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QStringList Entries(const QString& folder) {
  QStringList names =
      QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  names.sort();
  return names;
}

// The home folder is not made beforehand: a save that falls back to the pictures folder makes it.
class WindowFixture : public test_support::WindowTest<test_support::ScriptedDialogs> {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(UseScratchHome(false)); }
  QLineEdit* TextInput() { return Find<QLineEdit>("textInput"); }
  QLabel* Preview() { return Find<QLabel>("preview"); }
  void ChooseSize(const char* item) {
    Choose("sizeList", Find<QComboBox>("sizeList")->findText(QString::fromUtf8(item)));
  }
  // Replaces the whole text with the clipboard's, as Ctrl+A, Ctrl+V do.
  void Paste(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    QLineEdit* edit = TextInput();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
  }
  void ClickSave() { QTest::mouseClick(Find<QPushButton>("save"), Qt::LeftButton); }
  QString SavedPath(const QString& folder, const char* size) const {
    return QDir(folder).filePath(QStringLiteral("二维码") + QString::fromUtf8(size) +
                                 QStringLiteral(".BMP"));
  }
};

// --- The longest text, pasted at once -------------------------------------------------------

TEST_F(WindowFixture, LongestPasteInEachEncodingMakesNoSymbolAndSaveSaysItDoesNotFit) {
  ASSERT_NO_FATAL_FAILURE(Open(folder_.path()));
  const int longest = TextInput()->maxLength();
  EXPECT_EQ(longest, 32767);  // QLineEdit's own limit: the box takes no more
  struct Case {
    const char* name;
    QString unit;  // repeated beyond the box's limit
  };
  const Case cases[] = {
      {"Ascii", QStringLiteral("https://example.com/?q=")},
      {"Digits", QStringLiteral("0123456789")},
      {"Chinese", QStringLiteral("二维码生成中文测试")},
      // Two UTF-16 units each: the limit may cut one in half.
      {"OutsideTheBasicPlane", QString::fromUcs4(U"\U0001F600\U00020000")},
  };
  const std::pair<const char*, int> encodings[] = {{"UTF-8", 1}, {"ANSI", 0}};
  for (const auto& [encoding, position] : encodings) {
    ASSERT_NO_FATAL_FAILURE(Choose("encodingList", position));
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.name << " in " << encoding);
      QString text;
      while (text.size() <= longest)
        text += c.unit;
      dialogs_->messages.clear();
      const int runs = window_->model().generation_runs();
      Paste(text);
      // The box keeps its limit; the whole paste is one change and one regeneration.
      EXPECT_EQ(TextInput()->text().size(), longest);
      EXPECT_TRUE(text.startsWith(TextInput()->text()));
      EXPECT_EQ(window_->model().text(), TextInput()->text().toStdString());
      EXPECT_EQ(window_->model().generation_runs(), runs + 1);
      // Far too long for version 40 at level H: no symbol, an empty preview, nothing kept.
      EXPECT_FALSE(window_->model().preview().has_value());
      EXPECT_FALSE(window_->model().kept_picture().has_value());
      ASSERT_TRUE(window_->model().last_failure().has_value());
      EXPECT_EQ(window_->model().last_failure()->reason, EncodeFailure::Reason::kDoesNotFit);
      EXPECT_EQ(window_->model().last_failure()->smallest_fitting_version, 0);
      EXPECT_TRUE(Preview()->pixmap().isNull());
      EXPECT_TRUE(dialogs_->messages.empty());  // the generation shows nothing
      ClickSave();
      ASSERT_EQ(dialogs_->messages.size(), 1u);
      EXPECT_TRUE(dialogs_->messages[0].startsWith(Q(kSaveErrorPrefix)))
          << dialogs_->messages[0].toStdString();
      EXPECT_TRUE(dialogs_->messages[0].contains(QStringLiteral("容纳不下")));
      EXPECT_FALSE(QFileInfo::exists(SavedPath(folder_.path(), "200x200")));
    }
  }
  // The window goes on working: a short paste gives its symbol at once.
  ASSERT_NO_FATAL_FAILURE(Choose("encodingList", 1));
  Paste(QStringLiteral("after the flood"));
  EXPECT_EQ(TextInput()->text(), QStringLiteral("after the flood"));
  const QImage preview = Preview()->pixmap().toImage().convertToFormat(QImage::Format_RGB888);
  const test_support::Decoded decoded =
      test_support::DecodeRgb(preview.constBits(), preview.width(), preview.height(),
                              static_cast<int>(preview.bytesPerLine()));
  ASSERT_TRUE(decoded.ok) << decoded.error;
  EXPECT_EQ(std::string(decoded.bytes.begin(), decoded.bytes.end()), "after the flood");
}

// --- A long text typed at the smallest size -------------------------------------------------

// At 128x128 the symbols of this text have fewer pixels than modules; read back as they were,
// they made the reader fail an internal check and the whole window abort while the text was
// typed. Each keystroke's read-back now ends in the status line.
TEST_F(WindowFixture, TypingALongTextAt128x128KeepsTheWindowAndSaysTheModulesAreTooSmall) {
  ASSERT_NO_FATAL_FAILURE(Open(folder_.path()));
  ASSERT_NO_FATAL_FAILURE(ChooseSize("128x128"));
  QFile file(QStringLiteral(PELORIM_TEST_DATA_DIR "/verdict-abort-128.txt"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString typed = QString::fromUtf8(file.readAll()).trimmed();
  QLineEdit* edit = TextInput();
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, typed);
  ASSERT_EQ(edit->text(), typed);
  QLabel* status = Find<QLabel>("statusLine");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !status->text().contains(u'…'); }, 20000));
  EXPECT_TRUE(status->toolTip().contains(QStringLiteral("⚠ 128x128 时每个模块不足 2 像素")))
      << status->toolTip().toStdString();
  EXPECT_TRUE(status->text().contains(QStringLiteral("✗ 未能读回")))
      << status->text().toStdString();
  EXPECT_TRUE(
      status->toolTip().contains(QStringLiteral("读回：失败（modules smaller than a pixel）")))
      << status->toolTip().toStdString();
}

// --- Logo files that are no good ------------------------------------------------------------

// CRC-32 of PNG chunks (ISO/IEC 15948, annex D: polynomial 0xEDB88320, reflected).
quint32 Crc32(const QByteArray& bytes) {
  quint32 crc = 0xFFFFFFFFu;
  for (char byte : bytes) {
    crc ^= static_cast<quint8>(byte);
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xFFFFFFFFu;
}

QByteArray BigEndian32(quint32 value) {
  QByteArray bytes(4, '\0');
  for (int i = 0; i < 4; ++i)
    bytes[i] = static_cast<char>((value >> (24 - 8 * i)) & 0xFF);
  return bytes;
}

QByteArray PngChunk(const char* type, const QByteArray& data) {
  const QByteArray typed = QByteArray(type) + data;
  return BigEndian32(static_cast<quint32>(data.size())) + typed + BigEndian32(Crc32(typed));
}

// A well-formed PNG header declaring width x height RGB pixels, with one compressed row of
// data: a reader that believed it would need width * height * 4 bytes.
QByteArray PngDeclaring(quint32 width, quint32 height) {
  QByteArray header = BigEndian32(width) + BigEndian32(height);
  header += QByteArray("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter, no interlace
  QByteArray row(1 + 3 * 64, '\0');                 // filter byte 0 and a few black pixels
  const QByteArray zlib = qCompress(row).mid(4);    // qCompress puts a 4-byte length first
  return QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) + PngChunk("IDAT", zlib) +
         PngChunk("IEND", {});
}

class LogoFixture : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    ASSERT_NO_FATAL_FAILURE(Open(folder_.path()));
  }
  QString Path(const QString& name) const { return QDir(folder_.path()).filePath(name); }
  // A 160 x 160 picture of one colour with some noise (fixed seed), so that the pixel data is
  // most of the file in every format, in format ("JPG", "BMP", "PNG").
  QByteArray Picture(QColor colour, const char* format) {
    QImage image(160, 160, QImage::Format_RGB32);
    std::mt19937 random(20240611);
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const int noise = static_cast<int>(random() % 24);
        image.setPixelColor(x, y,
                            QColor(std::clamp(colour.red() + noise - 12, 0, 255),
                                   std::clamp(colour.green() + noise - 12, 0, 255),
                                   std::clamp(colour.blue() + noise - 12, 0, 255)));
      }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format));
    return bytes;
  }
  QLabel* LogoPreview() { return Find<QLabel>("logoPreview"); }
  QImage LogoImage() { return LogoPreview()->pixmap().toImage(); }
  void SetLogoPath(const QString& path) {
    QLineEdit* logo_path = Find<QLineEdit>("logoPath");
    logo_path->setText(path);
    WaitForLogo();
  }
};

TEST_F(LogoFixture, FilesThatAreNoGoodPicturesLeaveTheLogoAsItWas) {
  const QByteArray jpeg = Picture(Qt::blue, "JPG");
  const QByteArray bmp = Picture(Qt::blue, "BMP");
  const QByteArray png = Picture(Qt::blue, "PNG");
  // A 24-bit BMP header declaring 40000 x 40000 pixels (4.8 GB decoded) and no pixel data.
  const std::string huge_header = pelorim::test_support::BmpHeaderOnly(40000, 40000);
  const QByteArray huge_bmp(huge_header.data(), static_cast<qsizetype>(huge_header.size()));
  struct Case {
    const char* name;
    QString file;
    QByteArray content;
  };
  const Case cases[] = {
      {"EmptyJpeg", QStringLiteral("empty.jpg"), {}},
      {"EmptyBmp", QStringLiteral("empty.bmp"), {}},
      {"EmptyPng", QStringLiteral("empty.png"), {}},
      {"JpegCutInHalf", QStringLiteral("half.jpg"), jpeg.left(jpeg.size() / 2)},
      {"BmpCutInHalf", QStringLiteral("half.bmp"), bmp.left(bmp.size() / 2)},
      {"PngCutInHalf", QStringLiteral("half.png"), png.left(png.size() / 2)},
      {"JpegHeaderOnly", QStringLiteral("header.jpg"), jpeg.left(20)},
      {"TextNamedJpeg", QStringLiteral("text.jpg"), QByteArray("not a picture at all\n")},
      {"BinaryNamedBmp", QStringLiteral("junk.bmp"), QByteArray(4096, '\xA5')},
      {"BmpDeclaring40000Square", QStringLiteral("huge.bmp"), huge_bmp},
      {"PngDeclaring100000Square", QStringLiteral("huge.png"), PngDeclaring(100000, 100000)},
      {"PngDeclaringLargestSize", QStringLiteral("largest.png"),
       PngDeclaring(0x7FFFFFFF, 0x7FFFFFFF)},
  };

  // A good logo first.
  const QString good = Path(QStringLiteral("good.png"));
  ASSERT_TRUE(WriteBytes(good, Picture(Qt::red, "PNG")));
  SetLogoPath(good);
  ASSERT_FALSE(LogoPreview()->pixmap().isNull());
  const QImage before = LogoImage();
  const int runs = window_->model().generation_runs();

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = Path(c.file);
    ASSERT_TRUE(WriteBytes(path, c.content));
    EXPECT_FALSE(LoadLogoImage(path).has_value());
    // Typed, by the dialog and by a drop: each time the logo stays as it was, silently.
    SetLogoPath(path);
    EXPECT_EQ(LogoImage(), before);
    dialogs_->files.push_back(path);
    QTest::mouseClick(Find<QPushButton>("chooseLogo"), Qt::LeftButton);
    WaitForLogo();
    EXPECT_EQ(Find<QLineEdit>("logoPath")->text(), path);
    EXPECT_EQ(LogoImage(), before);
    EXPECT_TRUE(dialogs_->messages.empty());
    // Put the good path back between the cases, so that each one starts from a change.
    SetLogoPath(good);
  }
  // Paths that name no regular file: a folder, a named pipe nobody writes to (opening it would
  // wait for ever), endless devices.
  const QString fifo = Path(QStringLiteral("pipe.jpg"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0) << std::strerror(errno);
  for (const QString& path :
       {folder_.path(), fifo, QStringLiteral("/dev/zero"), QStringLiteral("/dev/urandom")}) {
    SCOPED_TRACE(path.toStdString());
    EXPECT_FALSE(LoadLogoImage(path).has_value());
    SetLogoPath(path);
    EXPECT_EQ(LogoImage(), before);
    SetLogoPath(good);
  }
  EXPECT_TRUE(dialogs_->messages.empty());
  EXPECT_EQ(window_->model().generation_runs(), runs);  // a logo never rebuilds the symbol

  // The intact pictures of each format do load: the cases above failed for what they are. So do
  // a progressive JPEG (several scans) and files with bytes after their end.
  QByteArray progressive;
  {
    QBuffer buffer(&progressive);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPG");
    writer.setProgressiveScanWrite(true);
    ASSERT_TRUE(writer.write(QImage::fromData(jpeg)));
  }
  ASSERT_GT(progressive.count(QByteArray("\xFF\xDA", 2)), 1);  // more than one start of scan
  const QByteArray trailer(100, '\0');
  for (const auto& [name, bytes] :
       {std::pair{"whole.jpg", jpeg}, std::pair{"whole.bmp", bmp}, std::pair{"whole.png", png},
        std::pair{"progressive.jpg", progressive}, std::pair{"trailer.jpg", jpeg + trailer},
        std::pair{"trailer.bmp", bmp + trailer}}) {
    SCOPED_TRACE(name);
    const QString path = Path(QString::fromUtf8(name));
    ASSERT_TRUE(WriteBytes(path, bytes));
    SetLogoPath(path);
    EXPECT_NE(LogoImage(), before);
    const QColor centre = LogoImage().pixelColor(80, 80);
    EXPECT_GT(centre.blue(), 200);
    EXPECT_LT(centre.red(), 60);
    SetLogoPath(good);
    EXPECT_EQ(LogoImage(), before);
  }
}

// --- Saving where it cannot be written ------------------------------------------------------

class SaveFixture : public WindowFixture {
 protected:
  void TearDown() override {
    WindowFixture::TearDown();
    if (mounted_) {
      const QByteArray point = QFile::encodeName(mount_point_);
      if (::umount(point.constData()) != 0) ::umount2(point.constData(), MNT_DETACH);
    }
  }
  // A tmpfs of 256 KiB inside the test's folder; false (and the reason) when this process may not
  // mount one.
  bool MountSmallFileSystem(std::string& reason) {
    mount_point_ = QDir(folder_.path()).filePath(QStringLiteral("small"));
    QDir().mkpath(mount_point_);
    const QByteArray point = QFile::encodeName(mount_point_);
    if (::mount("tmpfs", point.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k") != 0) {
      reason = std::string("cannot mount a tmpfs here (") + std::strerror(errno) +
               "); run as root, or with CAP_SYS_ADMIN, to test a full or read-only file system";
      return false;
    }
    mounted_ = true;
    return true;
  }
  bool RemountReadOnly() {
    const QByteArray point = QFile::encodeName(mount_point_);
    return ::mount(nullptr, point.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }
  // Writes a filler file until the file system says it is full.
  void Fill() {
    const std::string path =
        QFile::encodeName(mount_point_ + QStringLiteral("/filler")).toStdString();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::setvbuf(file, nullptr, _IONBF, 0);
    const std::vector<char> block(4096, 'f');
    while (std::fwrite(block.data(), 1, block.size(), file) == block.size()) {
    }
    while (std::fwrite(block.data(), 1, 1, file) == 1) {
    }
    std::fclose(file);
  }

  QString mount_point_;
  bool mounted_ = false;
};

// The bytes that stand for an earlier save; any content serves.
const QByteArray kOldFile("an earlier save of this size");

TEST_F(SaveFixture, AFullFileSystemKeepsTheOldFileAndLeavesNothingBeside) {
  std::string reason;
  if (!MountSmallFileSystem(reason)) GTEST_SKIP() << reason;
  ASSERT_NO_FATAL_FAILURE(Open(mount_point_));
  const QString old_path = SavedPath(mount_point_, "512x512");
  ASSERT_TRUE(WriteBytes(old_path, kOldFile));
  ASSERT_NO_FATAL_FAILURE(Fill());
  const QStringList entries = Entries(mount_point_);
  EXPECT_EQ(entries, (QStringList{QStringLiteral("filler"), QStringLiteral("二维码512x512.BMP")}));

  ChooseSize("512x512");  // a 786 KB picture onto a full 256 KiB file system
  ClickSave();
  ASSERT_EQ(dialogs_->messages.size(), 1u);
  EXPECT_TRUE(dialogs_->messages[0].startsWith(Q(kSaveErrorPrefix)));
  EXPECT_TRUE(dialogs_->messages[0].contains(QStringLiteral("No space left on device")))
      << dialogs_->messages[0].toStdString();
  EXPECT_EQ(ReadBytes(old_path), kOldFile);
  EXPECT_EQ(Entries(mount_point_), entries);

  // The failed save keeps the picture: with room again, the same click saves it.
  QFile::remove(mount_point_ + QStringLiteral("/filler"));
  ChooseSize("200x200");  // 120 KB: fits the emptied file system
  ClickSave();
  ASSERT_EQ(dialogs_->messages.size(), 2u);
  EXPECT_EQ(dialogs_->messages[1], Q(kSavedMessage));
  const QImage saved(SavedPath(mount_point_, "200x200"));
  EXPECT_EQ(saved.size(), QSize(200, 200));
  EXPECT_EQ(ReadBytes(old_path), kOldFile);
  EXPECT_EQ(Entries(mount_point_), (QStringList{QStringLiteral("二维码200x200.BMP"),
                                                QStringLiteral("二维码512x512.BMP")}));
}

TEST_F(SaveFixture, ASecondTryAfterAFullFileSystemSavesTheSamePicture) {
  std::string reason;
  if (!MountSmallFileSystem(reason)) GTEST_SKIP() << reason;
  ASSERT_NO_FATAL_FAILURE(Open(mount_point_));
  const QString path = SavedPath(mount_point_, "200x200");
  ASSERT_TRUE(WriteBytes(path, kOldFile));
  ASSERT_NO_FATAL_FAILURE(Fill());
  ClickSave();
  ASSERT_EQ(dialogs_->messages.size(), 1u);
  EXPECT_TRUE(dialogs_->messages[0].startsWith(Q(kSaveErrorPrefix)));
  EXPECT_EQ(ReadBytes(path), kOldFile);
  // No change in between: the kept picture is still there and goes to disk once there is room.
  QFile::remove(mount_point_ + QStringLiteral("/filler"));
  ClickSave();
  ASSERT_EQ(dialogs_->messages.size(), 2u);
  EXPECT_EQ(dialogs_->messages[1], Q(kSavedMessage));
  const QImage saved(path);
  ASSERT_EQ(saved.size(), QSize(200, 200));
  const QImage rgb = saved.convertToFormat(QImage::Format_RGB888);
  const test_support::Decoded decoded = test_support::DecodeRgb(
      rgb.constBits(), rgb.width(), rgb.height(), static_cast<int>(rgb.bytesPerLine()));
  ASSERT_TRUE(decoded.ok) << decoded.error;
  EXPECT_EQ(std::string(decoded.bytes.begin(), decoded.bytes.end()), std::string(kDefaultText));
}

TEST_F(SaveFixture, AReadOnlyFileSystemKeepsTheOldFileAndSavesIntoThePicturesFolder) {
  std::string reason;
  if (!MountSmallFileSystem(reason)) GTEST_SKIP() << reason;
  ASSERT_NO_FATAL_FAILURE(Open(mount_point_));
  const QString path = SavedPath(mount_point_, "200x200");
  ASSERT_TRUE(WriteBytes(path, kOldFile));
  // Read-only for every user, root included.
  ASSERT_TRUE(RemountReadOnly()) << std::strerror(errno);
  // The program's folder cannot be written: the picture goes to the user's pictures folder.
  ClickSave();
  ASSERT_EQ(dialogs_->messages.size(), 1u);
  const QString pictures = home_ + QStringLiteral("/Pictures");
  EXPECT_EQ(dialogs_->messages[0], Q(kSavedToFolderMessage) + pictures);
  EXPECT_EQ(ReadBytes(path), kOldFile);
  EXPECT_EQ(Entries(mount_point_), QStringList{QStringLiteral("二维码200x200.BMP")});
  EXPECT_EQ(QImage(SavedPath(pictures, "200x200")).size(), QSize(200, 200));
  EXPECT_EQ(Entries(pictures), QStringList{QStringLiteral("二维码200x200.BMP")});
}

TEST_F(SaveFixture, SaveAsOntoAFullOrReadOnlyFileSystemKeepsTheOldFile) {
  std::string reason;
  if (!MountSmallFileSystem(reason)) GTEST_SKIP() << reason;
  ASSERT_NO_FATAL_FAILURE(Open(folder_.path()));
  ChooseSize("512x512");
  const struct {
    const char* name;
    int filter;
  } formats[] = {{"qr.png", 0}, {"qr.svg", 1}, {"qr.pdf", 2}, {"qr.bmp", 3}};
  // An earlier file of each name, then the file system filled up.
  for (const auto& format : formats) {
    ASSERT_TRUE(WriteBytes(QDir(mount_point_).filePath(QString::fromUtf8(format.name)), kOldFile));
  }
  ASSERT_NO_FATAL_FAILURE(Fill());
  for (bool read_only : {false, true}) {
    if (read_only) {
      QFile::remove(mount_point_ + QStringLiteral("/filler"));
      ASSERT_TRUE(RemountReadOnly()) << std::strerror(errno);
    }
    for (const auto& format : formats) {
      SCOPED_TRACE(std::string(format.name) + (read_only ? " read-only" : " full"));
      const QString path = QDir(mount_point_).filePath(QString::fromUtf8(format.name));
      const QStringList entries = Entries(mount_point_);
      dialogs_->messages.clear();
      dialogs_->saves.push_back({path, format.filter, false});
      QTest::keyClick(window_.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
      ASSERT_EQ(dialogs_->messages.size(), 1u);
      EXPECT_TRUE(dialogs_->messages[0].startsWith(Q(kSaveErrorPrefix)));
      EXPECT_TRUE(dialogs_->messages[0].contains(path)) << dialogs_->messages[0].toStdString();
      EXPECT_TRUE(dialogs_->messages[0].contains(read_only ? QStringLiteral("Read-only file system")
                                                           : QStringLiteral("No space left")))
          << dialogs_->messages[0].toStdString();
      EXPECT_EQ(ReadBytes(path), kOldFile);
      EXPECT_EQ(Entries(mount_point_), entries);
    }
  }
}

TEST_F(SaveFixture, AProgramFolderThatIsAFileIsReported) {
  // Fails for every user, root included.
  const QString not_a_folder = QDir(folder_.path()).filePath(QStringLiteral("plain"));
  ASSERT_TRUE(WriteBytes(not_a_folder, kOldFile));
  ASSERT_NO_FATAL_FAILURE(Open(not_a_folder));
  ClickSave();
  ASSERT_EQ(dialogs_->messages.size(), 1u);
  EXPECT_TRUE(dialogs_->messages[0].startsWith(Q(kSaveErrorPrefix)));
  EXPECT_TRUE(dialogs_->messages[0].contains(QStringLiteral("Not a directory")))
      << dialogs_->messages[0].toStdString();
  EXPECT_EQ(ReadBytes(not_a_folder), kOldFile);
  EXPECT_EQ(Entries(folder_.path()), QStringList{QStringLiteral("plain")});
}

}  // namespace
}  // namespace pelorim
