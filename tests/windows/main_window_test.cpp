// SPDX-License-Identifier: MIT
// The main window and the help window, driven through their real widgets with QTest key and
// mouse events on the offscreen platform. Dialogs are answered by a stand-in.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "support/decode.h"
#include "support/format_bits.h"
#include "support/picture_files.h"
#include "support/scripted_dialogs.h"
#include "support/window_test.h"
#include "windows/controls.h"
#include "windows/dialogs.h"
#include "windows/geometry.h"
#include "windows/help_window.h"
#include "windows/main_window.h"
#include "windows/translations.h"

namespace pelorim {
namespace {

// The length is passed along because a string_view need not end in a zero byte. The bytes are read
// as UTF-8, which the Chinese message constants need.
QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Copies the decoded bytes unchanged, so comparing with a UTF-8 string checks the exact encoding
// stored in the symbol and not just the characters it stands for.
std::string Text(const std::vector<std::uint8_t>& bytes) {
  return {bytes.begin(), bytes.end()};
}

test_support::Decoded DecodeImage(const QImage& image) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  return test_support::DecodeRgb(rgb.constBits(), rgb.width(), rgb.height(),
                                 static_cast<int>(rgb.bytesPerLine()));
}

// Level and mask from a saved picture of size x size pixels of a symbol of modules x modules:
// the symbol picture (modules + 4 pixels with its margin) covers a square of size + 2 pixels that
// starts 4/3 pixel above and left of the saved picture's corner.
test_support::FormatInfo ReadFormat(const QImage& saved, int modules) {
  // Pixels per module. A 200-pixel picture of a 29-module symbol gives 202 / 33, about 6.12; at
  // 512 pixels it is 514 / 33, about 15.58.
  const double scale = (saved.width() + 2.0) / (modules + 4);
  // Maps a module to the pixel at its centre: 2 skips the margin, 0.5 moves to the middle, and 4/3
  // undoes the shift of the corner. With 200 pixels and 29 modules, module 0 lands on 2.5 * 6.12 -
  // 1.33 = 13.97, so pixel 13, and module 28 on pixel 185. The grey threshold assumes a dark
  // symbol on a light background.
  auto sample = [&](int x, int y) {
    const int px = static_cast<int>((x + 2 + 0.5) * scale - 4.0 / 3.0);
    const int py = static_cast<int>((y + 2 + 0.5) * scale - 4.0 / 3.0);
    return qGray(saved.pixel(px, py)) < 128;
  };
  return test_support::DecodeFormatBits(test_support::ReadFormatBits(sample));
}

class MainWindowTest : public test_support::WindowTest<test_support::ScriptedDialogs> {
 protected:
  // The scratch home is set up before the window is opened, so the window never runs against the
  // real user's home. The temporary folder serves as the program's folder, which is where the save
  // button writes in most of these tests.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(UseScratchHome(true));
    Open(folder_.path());
  }
  QComboBox* List(const char* name) { return Find<QComboBox>(name); }
  QLineEdit* TextInput() { return Find<QLineEdit>("textInput"); }

  // Types text keystroke by keystroke; characters beyond ASCII arrive as a key event carrying
  // the character, as an input method delivers them.
  static void TypeKeys(QWidget* widget, const QString& text) {
    // Walks UTF-16 code units, so a character outside the basic plane would arrive as two events.
    // Each unit is a separate edit, which the run count in TypingRebuildsOnEveryKeystroke depends
    // on.
    for (QChar ch : text) {
      if (ch.unicode() < 0x80) {
        QTest::keyClick(widget, static_cast<char>(ch.unicode()));
      } else {
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
      }
    }
  }
  // Replaces the text by typing it.
  static void Type(QLineEdit* edit, const QString& text) {
    // Focus comes first because gaining it can change the selection; selecting afterwards makes
    // sure Delete clears the whole text. The text is therefore empty for a moment, which counts as
    // one edit of its own and, in the logo box, removes the logo.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    TypeKeys(edit, text);
  }
  // The outcome is not returned: tests read it from the recorded messages and from the file at
  // SavedPath.
  void ClickSave() { QTest::mouseClick(Find<QPushButton>("save"), Qt::LeftButton); }
  // The size must be spelled as in the size list, for example 200x200, because the item's text is
  // part of the file name. It applies to a window opened on the temporary folder; the
  // installed-copy tests build their own paths.
  QString SavedPath(const QString& size) const {
    return QDir(folder_.path()).filePath(QStringLiteral("二维码") + size + QStringLiteral(".BMP"));
  }
  // The control that has the focus; for an editable combo box, the box rather than its text field.
  static QWidget* FocusOwner() {
    // Returns null when nothing has the focus. A focused widget without a parent is returned as it
    // is, since the cast of a null parent gives null.
    QWidget* focused = QApplication::focusWidget();
    if (focused != nullptr && qobject_cast<QComboBox*>(focused->parentWidget()) != nullptr) {
      return focused->parentWidget();
    }
    return focused;
  }
  QImage PreviewImage() {
    // Reads the pixmap held by the label, not the screen, so a logo lying over the preview does
    // not appear here. When no symbol could be built the pixmap is null and so is the image.
    QLabel* preview = Find<QLabel>("preview");
    return preview->pixmap().toImage();
  }
};

TEST_F(MainWindowTest, StateAfterLoad) {
  EXPECT_EQ(window_->windowTitle(), Q(kWindowTitle));
  // The form: 494 x 349 and the status line's two rows below the save frame; the menu bar above.
  ASSERT_NE(window_->formArea(), nullptr);
  EXPECT_EQ(window_->formArea()->size(), QSize(494, 385));
  EXPECT_EQ(window_->size(), QSize(494, 385 + window_->menuBar()->height()));
  EXPECT_FALSE(window_->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(window_->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(window_->windowIcon().isNull());

  EXPECT_EQ(List("versionList")->currentText(), QStringLiteral("自动"));
  EXPECT_EQ(List("levelList")->currentText(), QStringLiteral("H - 30%"));
  EXPECT_EQ(List("maskList")->currentText(), QStringLiteral("自动"));
  EXPECT_EQ(List("encodingList")->currentText(), QStringLiteral("UTF-8"));
  EXPECT_EQ(List("sizeList")->currentText(), QStringLiteral("200x200"));
  EXPECT_EQ(List("backgroundList")->currentText(), QStringLiteral("白色"));
  EXPECT_EQ(Find<QLineEdit>("logoPath")->text(), QStringLiteral("支持拖放JPG和BMP图片文件"));
  EXPECT_EQ(Find<QGroupBox>("generationOptions")->title(), QStringLiteral(" 二维码生成选项 "));
  EXPECT_EQ(Find<QGroupBox>("saveOptions")->title(), QStringLiteral(" 二维码保存选项 "));
  EXPECT_EQ(Find<QPushButton>("save")->text(), QStringLiteral("立即保存二维码"));
  EXPECT_EQ(TextInput()->toolTip(), QStringLiteral("请输入转换的文本（支持中文）\n"));

  // Hidden values and the generation runs: the lists' defaults fire it four times, but only the
  // last, with every list selected, and the load's own call build a symbol.
  EXPECT_EQ(window_->model().surface_size_twips_text(), "3030");
  EXPECT_EQ(window_->model().background_text(), "&HFFFFFF");
  EXPECT_EQ(window_->model().foreground_text(), "&H000000");
  EXPECT_EQ(window_->model().generation_runs(), 2);

  // The preview shows the default text, black on white, 2300 twips square.
  const QImage preview = PreviewImage();
  EXPECT_EQ(preview.size(), QSize(153, 153));
  const test_support::Decoded decoded = DecodeImage(preview);
  ASSERT_TRUE(decoded.ok) << decoded.error;
  EXPECT_EQ(Text(decoded.bytes), std::string(kDefaultText));
  EXPECT_EQ(preview.pixelColor(0, 0), QColor(Qt::white));

  // The first control to take the focus is the size list.
  EXPECT_EQ(FocusOwner(), List("sizeList"));
}

// The two lists count differently. A version's position is the version itself, with 0 for
// automatic, while a mask sits one place further down, so position 4 means mask 3.
TEST_F(MainWindowTest, VersionAndMaskListContents) {
  QComboBox* versions = List("versionList");
  ASSERT_EQ(versions->count(), 41);
  EXPECT_EQ(versions->itemText(0), QStringLiteral("自动"));
  for (int i = 1; i <= 40; ++i)
    EXPECT_EQ(versions->itemText(i), QString::number(i));
  QComboBox* masks = List("maskList");
  ASSERT_EQ(masks->count(), 9);
  EXPECT_EQ(masks->itemText(0), QStringLiteral("自动"));
  for (int i = 0; i <= 7; ++i)
    EXPECT_EQ(masks->itemText(i + 1), QString::number(i));
  EXPECT_FALSE(versions->isEditable());
  EXPECT_FALSE(masks->isEditable());

  // "40" is the last item: End on the list chooses position 40, and the symbol is version 40.
  versions->setFocus();
  // Uses a real key instead of setting the index, so the path from the list's signal to the model
  // is tested along with the contents.
  QTest::keyClick(versions, Qt::Key_End);
  EXPECT_EQ(versions->currentIndex(), 40);
  EXPECT_EQ(window_->model().position(OptionList::kVersion), 40);
  ASSERT_TRUE(window_->model().preview().has_value());
  // A version v symbol has 4v + 17 modules on a side, so version 40 has 177. The preview adds a
  // margin of two on each side, which makes 181.
  EXPECT_EQ(window_->model().preview()->width, 4 * 40 + 17 + 4);
}

TEST_F(MainWindowTest, TypingRebuildsOnEveryKeystroke) {
  const int runs_before = window_->model().generation_runs();
  const QString text = QStringLiteral("Hello 二维码 42");
  Type(TextInput(), text);
  EXPECT_EQ(TextInput()->text(), text);
  // One run for clearing the text, then one per character.
  EXPECT_EQ(window_->model().generation_runs(), runs_before + 1 + text.size());

  const test_support::Decoded shown = DecodeImage(PreviewImage());
  ASSERT_TRUE(shown.ok) << shown.error;
  EXPECT_EQ(Text(shown.bytes), text.toStdString());

  ClickSave();
  ASSERT_EQ(dialogs_->messages.size(), 1u);
  EXPECT_EQ(dialogs_->messages[0], Q(kSavedMessage));
  const QImage saved(SavedPath(QStringLiteral("200x200")));
  ASSERT_FALSE(saved.isNull());
  EXPECT_EQ(saved.size(), QSize(200, 200));
  const test_support::Decoded from_file = DecodeImage(saved);
  ASSERT_TRUE(from_file.ok) << from_file.error;
  EXPECT_EQ(Text(from_file.bytes), text.toStdString());
}

TEST_F(MainWindowTest, AnsiUsesTheSystemCodePage) {
  Type(TextInput(), QStringLiteral("中"));
  Choose(List("encodingList"), 0);
  EXPECT_EQ(List("encodingList")->currentText(), QStringLiteral("ANSI"));
  const test_support::Decoded decoded = DecodeImage(PreviewImage());
  ASSERT_TRUE(decoded.ok) << decoded.error;
  EXPECT_EQ(decoded.bytes, (std::vector<std::uint8_t>{0xD6, 0xD0}));  // code page 936
}

TEST_F(MainWindowTest, EachListChangesTheSavedSymbol) {
  struct Case {
    const char* name;
    int version_position;
    int level_position;
    int mask_position;
    int modules;  // 4 * version + 17
    char level;
    int mask;  // as the format information records it
  };
  const Case cases[] = {
      {"defaults: automatic version and mask 0", 0, 3, 0, 29, 'H', 0},
      {"level L", 0, 0, 0, 25, 'L', 0},
      {"level M", 0, 1, 0, 25, 'M', 0},
      {"level Q", 0, 2, 0, 25, 'Q', 0},
      {"version 7", 7, 3, 0, 45, 'H', 0},
      {"version 2 at L", 2, 0, 0, 25, 'L', 0},
      {"mask 0", 0, 3, 1, 29, 'H', 0},
      {"mask 3", 0, 3, 4, 29, 'H', 3},
      {"mask 5 at version 10", 10, 1, 6, 57, 'M', 5},
      {"mask 7", 0, 3, 8, 29, 'H', 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Choose(List("versionList"), c.version_position);
    Choose(List("levelList"), c.level_position);
    Choose(List("maskList"), c.mask_position);
    ASSERT_TRUE(window_->model().preview().has_value());
    EXPECT_EQ(window_->model().preview()->width - 4, c.modules);

    Choose(List("sizeList"), 3);  // 512 x 512, so that every module is several pixels wide
    ClickSave();
    const QImage saved(SavedPath(QStringLiteral("512x512")));
    ASSERT_FALSE(saved.isNull());
    const test_support::Decoded decoded = DecodeImage(saved);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_EQ(Text(decoded.bytes), std::string(kDefaultText));
    EXPECT_EQ(decoded.level, std::string(1, c.level));
    const test_support::FormatInfo format = ReadFormat(saved, c.modules);
    EXPECT_TRUE(format.valid);
    EXPECT_EQ(format.level, c.level);
    EXPECT_EQ(format.mask, c.mask);
  }
}

TEST_F(MainWindowTest, SizeChoicesAndFileNames) {
  struct Case {
    int position;
    const char* item;
    int pixels;
  };
  const Case cases[] = {
      {0, "128x128", 128}, {1, "200x200", 200}, {2, "256x256", 256}, {3, "512x512", 512}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    Choose(List("sizeList"), c.position);
    EXPECT_EQ(List("sizeList")->currentText(), QString::fromUtf8(c.item));
    ClickSave();
    const QImage saved(SavedPath(QString::fromUtf8(c.item)));
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.size(), QSize(c.pixels, c.pixels));
    // 24 bits per pixel in the file header.
    QFile file(SavedPath(QString::fromUtf8(c.item)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Thirty bytes reach just past the bits-per-pixel field, which lies at offset 28 in the file:
    // 14 bytes of file header, then 14 into the information header. It is little-endian, so 24 is
    // found in the byte at 28.
    const QByteArray header = file.read(30);
    EXPECT_EQ(header.left(2), QByteArray("BM"));
    EXPECT_EQ(static_cast<unsigned char>(header[28]), 24);
  }
  // Four files for four sizes shows that no size overwrites another and that saving leaves nothing
  // else behind.
  EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files).size(), 4);
  // The last case leaves 512 selected: (512 + 2) * 15 = 7710.
  EXPECT_EQ(window_->model().surface_size_twips_text(), "7710");
}

TEST_F(MainWindowTest, BackgroundColoursExactPixels) {
  struct Case {
    const char* name;
    QRgb rgb;  // from the list's &HBBGGRR value
  };
  // The order is that of the list, since the index is used for both. 亮绿 is the one entry whose red
  // and blue differ, &H40FF00 in the list's order, so it is the case that would reveal the two
  // being swapped.
  const Case cases[] = {
      {"白色", qRgb(0xFF, 0xFF, 0xFF)}, {"浅灰", qRgb(0xC0, 0xC0, 0xC0)},
      {"灰色", qRgb(0x80, 0x80, 0x80)}, {"黑色", qRgb(0x00, 0x00, 0x00)},
      {"浅绿", qRgb(0x80, 0xFF, 0x80)}, {"亮绿", qRgb(0x00, 0xFF, 0x40)},
      {"纯绿", qRgb(0x00, 0xFF, 0x00)}, {"深绿", qRgb(0x00, 0x80, 0x00)},
      {"黑绿", qRgb(0x00, 0x40, 0x00)}, {"浅粉", qRgb(0xFF, 0x80, 0xFF)},
      {"紫红", qRgb(0xFF, 0x00, 0xFF)}, {"紫色", qRgb(0x80, 0x00, 0x80)},
      {"酱紫", qRgb(0x40, 0x00, 0x40)},
  };
  QComboBox* list = List("backgroundList");
  ASSERT_EQ(list->count(), 13);
  for (int i = 0; i < 13; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(list->itemText(i), QString::fromUtf8(c.name));
    Choose(list, i);
    EXPECT_EQ(list->currentText(), QString::fromUtf8(c.name));
    // The corner pixel lies in the margin, so it has the background colour whatever the symbol
    // looks like.
    EXPECT_EQ(PreviewImage().pixel(0, 0), c.rgb);
    ClickSave();
    const QImage saved(SavedPath(QStringLiteral("200x200")));
    ASSERT_FALSE(saved.isNull());
    // Opposite corners are checked so that a background that fails to reach the far edge is
    // noticed. At 200 pixels the margin is about 11 pixels wide, well clear of the modules.
    EXPECT_EQ(saved.pixel(0, 0), c.rgb);
    EXPECT_EQ(saved.pixel(199, 199), c.rgb);
  }
}

// Black on black is a permitted choice: the picture is drawn as asked even though it cannot be
// read. Every seventh pixel in both directions is sampled, 22 by 22 points on the 153-pixel
// preview.
TEST_F(MainWindowTest, BackgroundBlackWithBlackForegroundIsAllBlack) {
  QComboBox* list = List("backgroundList");
  Choose(list, 3);
  ASSERT_EQ(list->currentText(), QStringLiteral("黑色"));
  const QImage preview = PreviewImage();
  for (int y = 0; y < preview.height(); y += 7) {
    for (int x = 0; x < preview.width(); x += 7)
      ASSERT_EQ(preview.pixel(x, y), qRgb(0, 0, 0));
  }
}

TEST_F(MainWindowTest, ForegroundFromTheColourDialog) {
  QWidget* picker = Find<QWidget>("foregroundPicker");
  dialogs_->colours = {QColor(0xFF, 0x00, 0x00), std::nullopt, QColor(0x00, 0x00, 0xFF)};

  QTest::mouseClick(picker, Qt::LeftButton);
  ASSERT_EQ(dialogs_->colour_calls.size(), 1u);
  EXPECT_EQ(dialogs_->colour_calls[0].title, QStringLiteral("颜色选择"));
  EXPECT_EQ(dialogs_->colour_calls[0].current, QColor(Qt::black));
  EXPECT_EQ(window_->model().foreground_text(), "&H0000FF");
  // The top-left pixel of the finder pattern, module (0, 0), is dark.
  ClickSave();
  const QImage saved(SavedPath(QStringLiteral("200x200")));
  ASSERT_FALSE(saved.isNull());
  const int modules = window_->model().preview()->width - 4;
  const int corner = static_cast<int>(2.5 * 202.0 / (modules + 4) - 4.0 / 3.0);
  EXPECT_EQ(saved.pixel(corner, corner), qRgb(0xFF, 0x00, 0x00));
  EXPECT_EQ(saved.pixel(0, 0), qRgb(0xFF, 0xFF, 0xFF));

  // Cancel: the dialog opened on red, and red stays.
  QTest::mouseClick(picker, Qt::LeftButton);
  ASSERT_EQ(dialogs_->colour_calls.size(), 2u);
  EXPECT_EQ(dialogs_->colour_calls[1].current, QColor(0xFF, 0x00, 0x00));
  EXPECT_EQ(window_->model().foreground_text(), "&H0000FF");
  EXPECT_TRUE(dialogs_->messages.size() == 1u);  // only the save's

  QTest::mouseClick(picker, Qt::LeftButton);
  EXPECT_EQ(window_->model().foreground_text(), "&HFF0000");  // pure blue
  const QImage preview = PreviewImage();
  const test_support::Decoded decoded = DecodeImage(preview);
  ASSERT_TRUE(decoded.ok) << decoded.error;
  EXPECT_EQ(Text(decoded.bytes), std::string(kDefaultText));
}

// A successful save uses up the picture, and the next one fails until something builds a new
// symbol.
TEST_F(MainWindowTest, SecondSaveWithoutChangeIsAnError) {
  ClickSave();
  ClickSave();
  ASSERT_EQ(dialogs_->messages.size(), 2u);
  EXPECT_EQ(dialogs_->messages[0], Q(kSavedMessage));
  EXPECT_TRUE(dialogs_->messages[1].startsWith(Q(kSaveErrorPrefix)));
  // The message has to be longer than its prefix, which means that a reason follows it.
  EXPECT_GT(dialogs_->messages[1].size(), Q(kSaveErrorPrefix).size());
  // A change in between makes the next save work again.
  Choose(List("maskList"), 2);
  ClickSave();
  ASSERT_EQ(dialogs_->messages.size(), 3u);
  EXPECT_EQ(dialogs_->messages[2], Q(kSavedMessage));
}

TEST_F(MainWindowTest, SaveOfTextThatDoesNotFitWritesNothing) {
  Choose(List("versionList"), 1);
  // Version 1 at level H has room for 7 bytes in byte mode, and this address has 36 characters.
  // The first few keystrokes may still fit; what counts is the state after the last one.
  Type(TextInput(), QStringLiteral("https://example.com/too-long-for-1-H"));
  // The old symbol must not stay on show once the text no longer fits, as it would stand for
  // different text.
  EXPECT_TRUE(Find<QLabel>("preview")->pixmap().isNull());
  ClickSave();
  ASSERT_EQ(dialogs_->messages.size(), 1u);
  EXPECT_TRUE(dialogs_->messages[0].startsWith(Q(kSaveErrorPrefix)));
  EXPECT_TRUE(dialogs_->messages[0].contains(QStringLiteral("容纳不下")));
  EXPECT_FALSE(QFileInfo::exists(SavedPath(QStringLiteral("200x200"))));
  // Back to automatic: the symbol returns.
  Choose(List("versionList"), 0);
  EXPECT_FALSE(Find<QLabel>("preview")->pixmap().isNull());
}

TEST_F(MainWindowTest, SaveWhereTheFileCannotBeWritten) {
  // A folder in the way of the file: writing fails for every user, root included.
  ASSERT_TRUE(QDir(folder_.path()).mkdir(QStringLiteral("二维码200x200.BMP")));
  ClickSave();
  ASSERT_EQ(dialogs_->messages.size(), 1u);
  EXPECT_TRUE(dialogs_->messages[0].startsWith(Q(kSaveErrorPrefix)));
  // The failed save must also leave the obstacle in place and not replace it with a file.
  EXPECT_TRUE(QFileInfo(SavedPath(QStringLiteral("200x200"))).isDir());
}

// An installed copy: the program's folder lies under /usr, which the save button never writes
// into, root or not. The folder does not exist, so a save that went there could not succeed.
const QString kInstalledFolder = QStringLiteral("/usr/lib/pelorim-not-installed-here/bin");

TEST_F(MainWindowTest, InstalledCopySavesIntoThePicturesFolderOfTheUserDirs) {
  ASSERT_TRUE(QDir().mkpath(home_ + QStringLiteral("/.config")));
  QFile dirs(home_ + QStringLiteral("/.config/user-dirs.dirs"));
  ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
  dirs.write("XDG_PICTURES_DIR=\"$HOME/\xE5\x9B\xBE\xE7\x89\x87\"\n");  // $HOME/图片
  dirs.close();
  ASSERT_NO_FATAL_FAILURE(Open(kInstalledFolder));
  ClickSave();
  const QString pictures = home_ + QStringLiteral("/图片");
  ASSERT_EQ(dialogs_->messages.size(), 1u);
  EXPECT_EQ(dialogs_->messages[0], Q(kSavedToFolderMessage) + pictures);
  const QImage saved(pictures + QStringLiteral("/二维码200x200.BMP"));
  ASSERT_EQ(saved.size(), QSize(200, 200));
  const test_support::Decoded decoded = DecodeImage(saved);
  ASSERT_TRUE(decoded.ok) << decoded.error;
  EXPECT_EQ(Text(decoded.bytes), std::string(kDefaultText));
  EXPECT_EQ(QDir(pictures).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("二维码200x200.BMP")});
  // The Part's rules hold there too: the save consumed the picture.
  ClickSave();
  ASSERT_EQ(dialogs_->messages.size(), 2u);
  EXPECT_TRUE(dialogs_->messages[1].startsWith(Q(kSaveErrorPrefix)));
}

// The scratch home has no user-dirs.dirs here, so the folder falls back to Pictures under the
// home. Choosing 512x512 shows that the file name follows the size list in an installed copy as
// well.
TEST_F(MainWindowTest, InstalledCopyWithoutUserDirsSavesIntoHomePictures) {
  ASSERT_NO_FATAL_FAILURE(Open(kInstalledFolder));
  Choose(List("sizeList"), 3);  // 512x512
  ClickSave();
  const QString pictures = home_ + QStringLiteral("/Pictures");
  ASSERT_EQ(dialogs_->messages.size(), 1u);
  EXPECT_EQ(dialogs_->messages[0], Q(kSavedToFolderMessage) + pictures);
  EXPECT_EQ(QImage(pictures + QStringLiteral("/二维码512x512.BMP")).size(), QSize(512, 512));
}

TEST_F(MainWindowTest, InstalledCopyWhosePicturesFolderIsAFileSaysSo) {
  QFile in_the_way(home_ + QStringLiteral("/Pictures"));
  ASSERT_TRUE(in_the_way.open(QIODevice::WriteOnly));
  in_the_way.write("not a folder");
  in_the_way.close();
  ASSERT_NO_FATAL_FAILURE(Open(kInstalledFolder));
  ClickSave();
  ASSERT_EQ(dialogs_->messages.size(), 1u);
  EXPECT_TRUE(dialogs_->messages[0].startsWith(Q(kSaveErrorPrefix)))
      << dialogs_->messages[0].toStdString();
  // The path is part of the message so the user can tell what is in the way; the check after it
  // shows that the file was left alone.
  EXPECT_TRUE(dialogs_->messages[0].contains(home_ + QStringLiteral("/Pictures")));
  EXPECT_TRUE(QFileInfo(home_ + QStringLiteral("/Pictures")).isFile());
}

TEST_F(MainWindowTest, TypingIntoTheComboBoxesChangesNothing) {
  // The two lists with a text field of their own. They look as if text could be typed into them,
  // so their text, position and the model's values must all survive the attempts below.
  for (const char* name : {"sizeList", "backgroundList"}) {
    SCOPED_TRACE(name);
    QComboBox* box = List(name);
    const QString before = box->currentText();
    const int index = box->currentIndex();
    const std::string pic_size = window_->model().surface_size_twips_text();
    const std::string background = window_->model().background_text();
    box->setFocus();
    // For the size list this is the beginning of the real entry 512x512, so completion or a search
    // by key would jump to it and be caught.
    QTest::keyClicks(box, QStringLiteral("512x"));
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClick(box, Qt::Key_Delete);
    // The keys go to the box and then to its text field directly, since each handles key events in
    // its own way and blocking one would not block the other.
    QTest::keyClicks(box->lineEdit(), QStringLiteral("abc"));
    QTest::keyClick(box->lineEdit(), Qt::Key_Backspace);
    // Pasting changes text without any character keys, so it needs its own attempt. The clipboard
    // is shared by the whole process and keeps this text afterwards.
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
    QTest::keyClick(box->lineEdit(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box->currentText(), before);
    EXPECT_EQ(box->lineEdit()->text(), before);
    EXPECT_EQ(box->currentIndex(), index);
    EXPECT_EQ(window_->model().surface_size_twips_text(), pic_size);
    EXPECT_EQ(window_->model().background_text(), background);
  }
}

TEST_F(MainWindowTest, TabOrderAndTabSelectsAllText) {
  const std::vector<const char*> order{"sizeList",       "save",     "textInput",    "versionList",
                                       "levelList",      "maskList", "encodingList", "previewFrame",
                                       "backgroundList", "help",     "logoPath",     "chooseLogo"};
  ASSERT_EQ(FocusOwner(), List("sizeList"));
  // Clears any selection left from loading, so a selection found later must come from arriving by
  // Tab.
  TextInput()->deselect();
  for (std::size_t i = 1; i < order.size(); ++i) {
    // The key goes to whatever has the focus now, so each step starts from where the last one
    // ended. Eleven presses lead from the size list to the last of the twelve names.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* owner = FocusOwner();
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(owner->objectName(), QString::fromUtf8(order[i]));
    if (owner == TextInput()) {
      EXPECT_EQ(TextInput()->selectedText(), TextInput()->text());
      EXPECT_FALSE(TextInput()->selectedText().isEmpty());
    }
  }
  // Typing after Tab replaces the whole default text.
  TextInput()->setFocus(Qt::OtherFocusReason);
  EXPECT_EQ(TextInput()->selectedText(), TextInput()->text());
  QTest::keyClicks(TextInput(), QStringLiteral("x"));
  EXPECT_EQ(TextInput()->text(), QStringLiteral("x"));
}

class LogoTest : public MainWindowTest {
 protected:
  // A square picture file of one colour.
  QString WriteLogo(const QString& name, QColor colour, const char* format) {
    // Larger than the 29-pixel logo area, so the picture has to be scaled down to fit. One flat
    // colour survives scaling, which lets the tests compare a single centre pixel.
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = QDir(folder_.path()).filePath(name);
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be used
    // in a function that returns one.
    EXPECT_TRUE(image.save(path, format));
    return path;
  }
  QLabel* LogoPreview() { return Find<QLabel>("logoPreview"); }
  // The colour at the centre of the preview as it is drawn on screen, logo included.
  QColor PreviewCentreOnScreen() {
    QWidget* frame = Find<QWidget>("previewFrame");
    // Grabbing the frame draws its child widgets too, which is how the logo gets into the picture.
    // The label's geometry is relative to its parent, so its centre is looked up in a shot of the
    // frame and not of the label.
    const QImage shot = frame->grab().toImage();
    const QRect preview = Find<QLabel>("preview")->geometry();
    return shot.pixelColor(preview.center());
  }
};

TEST_F(LogoTest, TypedPathLoadsWhenItNamesAPicture) {
  const QString path = WriteLogo(QStringLiteral("logo.bmp"), Qt::red, "BMP");
  const int runs = window_->model().generation_runs();
  QLineEdit* logo_path = Find<QLineEdit>("logoPath");
  Type(logo_path, path.left(path.size() - 1));
  EXPECT_TRUE(LogoPreview()->pixmap().isNull());  // still being typed
  QTest::keyClicks(logo_path, path.right(1));
  WaitForLogo();
  ASSERT_FALSE(LogoPreview()->pixmap().isNull());
  EXPECT_EQ(window_->model().generation_runs(), runs);  // the symbol is not rebuilt

  // 440 twips square, centred on the 2300-twip preview.
  const QRect logo = LogoPreview()->geometry();
  const QRect preview = Find<QLabel>("preview")->geometry();
  EXPECT_EQ(logo.size(), QSize(29, 29));
  EXPECT_LE(std::abs(logo.center().x() - preview.center().x()), 1);
  EXPECT_LE(std::abs(logo.center().y() - preview.center().y()), 1);
  EXPECT_EQ(PreviewCentreOnScreen(), QColor(Qt::red));

  // The saved picture carries no logo.
  ClickSave();
  const QImage saved(SavedPath(QStringLiteral("200x200")));
  for (int y = 0; y < saved.height(); ++y) {
    for (int x = 0; x < saved.width(); ++x)
      ASSERT_NE(saved.pixel(x, y), qRgb(0xFF, 0, 0));
  }

  // A file that is no picture leaves the logo as it was; an empty text removes it.
  const QString not_a_picture = QDir(folder_.path()).filePath(QStringLiteral("notes.jpg"));
  {
    QFile file(not_a_picture);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
  }
  logo_path->setFocus();
  logo_path->selectAll();
  TypeKeys(logo_path, not_a_picture);  // the first key replaces the selection: never empty
  WaitForLogo();
  EXPECT_EQ(logo_path->text(), not_a_picture);
  EXPECT_FALSE(LogoPreview()->pixmap().isNull());
  EXPECT_EQ(PreviewCentreOnScreen(), QColor(Qt::red));
  logo_path->setFocus();
  logo_path->selectAll();
  QTest::keyClick(logo_path, Qt::Key_Delete);
  EXPECT_TRUE(logo_path->text().isEmpty());
  EXPECT_TRUE(LogoPreview()->pixmap().isNull());
  EXPECT_NE(PreviewCentreOnScreen(), QColor(Qt::red));
}

TEST_F(LogoTest, DropUsesTheFirstFile) {
  const QString first = WriteLogo(QStringLiteral("first.jpg"), Qt::blue, "JPG");
  const QString second = WriteLogo(QStringLiteral("second.bmp"), Qt::red, "BMP");
  QLineEdit* logo_path = Find<QLineEdit>("logoPath");

  QMimeData files;
  files.setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)});
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(logo_path, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(logo_path, &drop);
  EXPECT_EQ(logo_path->text(), first);
  WaitForLogo();
  ASSERT_FALSE(LogoPreview()->pixmap().isNull());
  const QColor centre = PreviewCentreOnScreen();
  EXPECT_LT(centre.red(), 40);
  EXPECT_GT(centre.blue(), 200);

  // A drop without file names is refused and changes nothing.
  QMimeData text;
  text.setText(QStringLiteral("/some/dragged/text"));
  QDragEnterEvent enter_text(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(logo_path, &enter_text);
  EXPECT_FALSE(enter_text.isAccepted());
  QDropEvent drop_text(QPointF(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(logo_path, &drop_text);
  EXPECT_EQ(logo_path->text(), first);
}

TEST_F(LogoTest, FirstClickSelectsTheHintSoTypingReplacesIt) {
  QLineEdit* logo_path = Find<QLineEdit>("logoPath");
  QTest::mouseClick(logo_path, Qt::LeftButton, Qt::NoModifier, QPoint(30, 8));
  // The hint is ordinary text in the box, so without this selection the typed path would be
  // inserted into the middle of it.
  EXPECT_EQ(logo_path->selectedText(), QStringLiteral("支持拖放JPG和BMP图片文件"));
  TypeKeys(logo_path, QStringLiteral("/a"));
  EXPECT_EQ(logo_path->text(), QStringLiteral("/a"));
  // A path of the user's own is not selected by a click: the click places the cursor.
  QTest::mouseClick(logo_path, Qt::LeftButton, Qt::NoModifier, QPoint(30, 8));
  EXPECT_TRUE(logo_path->selectedText().isEmpty());
}

TEST_F(LogoTest, DialogPutsThePathIntoTheBox) {
  const QString path = WriteLogo(QStringLiteral("chosen.bmp"), Qt::red, "BMP");
  QLineEdit* logo_path = Find<QLineEdit>("logoPath");
  QPushButton* choose = Find<QPushButton>("chooseLogo");
  EXPECT_EQ(choose->text(), QStringLiteral("选择图片"));

  // Cancel: nothing changes and nothing is said.
  QTest::mouseClick(choose, Qt::LeftButton);
  ASSERT_EQ(dialogs_->file_calls.size(), 1u);
  EXPECT_EQ(dialogs_->file_calls[0].title, QStringLiteral("选择logo图片"));
  EXPECT_EQ(dialogs_->file_calls[0].folder, folder_.path());
  // The first entry as the original program has it, then every format the reader takes.
  const QStringList filters = dialogs_->file_calls[0].filter.split(QStringLiteral(";;"));
  ASSERT_EQ(filters.size(), 2);
  EXPECT_EQ(filters[0], QStringLiteral("图片文件(*.jpg *.jpeg *.bmp)"));
  EXPECT_TRUE(filters[1].startsWith(QStringLiteral("所有图片(")));
  for (const char* pattern : {"*.png", "*.jpg", "*.bmp", "*.gif"}) {
    EXPECT_TRUE(filters[1].contains(QString::fromLatin1(pattern))) << pattern;
  }
  EXPECT_EQ(logo_path->text(), QStringLiteral("支持拖放JPG和BMP图片文件"));
  EXPECT_TRUE(LogoPreview()->pixmap().isNull());
  EXPECT_TRUE(dialogs_->messages.empty());

  dialogs_->files = {path};
  QTest::mouseClick(choose, Qt::LeftButton);
  EXPECT_EQ(logo_path->text(), path);
  WaitForLogo();
  ASSERT_FALSE(LogoPreview()->pixmap().isNull());
  EXPECT_EQ(PreviewCentreOnScreen(), QColor(Qt::red));
}

TEST(LogoImageTest, RefusesAFileThatDeclaresEnormousDimensions) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // A 24-bit BMP header claiming 40000 x 40000 pixels (4.8 GB decoded) with no pixel data.
  const std::string header = pelorim::test_support::BmpHeaderOnly(40000, 40000);
  const QByteArray bmp(header.data(), static_cast<qsizetype>(header.size()));
  const QString path = QDir(folder.path()).filePath(QStringLiteral("huge.bmp"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bmp);
  file.close();
  EXPECT_FALSE(LoadLogoImage(path).has_value());
}

TEST(LogoImageTest, LoadsEveryValidKindOfBmpAndJpeg) {
  // Files made by tests/data/logo/make-logo-files.sh: progressive, restart markers, fill bytes,
  // OS/2, BITFIELDS and run-length coded BMP.
  for (const char* name : {"baseline.jpg", "progressive.jpg", "restart.jpg", "fill.jpg", "v3.bmp",
                           "os2.bmp", "bitfields.bmp", "bitfields32.bmp", "rle8.bmp"}) {
    SCOPED_TRACE(name);
    // The folder macro expands to a string literal, which the compiler joins with the slash, so it
    // must be defined with its quotes.
    const std::optional<QImage> image =
        LoadLogoImage(QStringLiteral(PELORIM_LOGO_DATA_DIR "/") + QString::fromUtf8(name));
    ASSERT_TRUE(image.has_value());
    EXPECT_GE(image->width(), 16);
    EXPECT_GE(image->height(), 12);
  }
}

// The frame's own painting, without its controls, over the window's colour: every pixel that is
// not the window's colour is the frame's line or its caption.
TEST_F(MainWindowTest, FrameLinesAreVisibleAndCrossNoControl) {
  const QColor window_colour = window_->palette().color(QPalette::Window);
  for (const char* name : {"generationOptions", "saveOptions"}) {
    SCOPED_TRACE(name);
    QWidget* frame = Find<QWidget>(name);
    QImage drawn(frame->size(), QImage::Format_RGB32);
    // Filling first means that whatever the frame does not paint keeps exactly the window's
    // colour, which the comparisons below rely on.
    drawn.fill(window_colour);
    // The empty flags matter: by default render also draws the background and the child widgets,
    // and the controls would then hide a line running beneath them.
    frame->render(&drawn, QPoint(), QRegion(), QWidget::RenderFlags());
    int painted = 0;
    // Direct children have their geometry in the frame's coordinates, which are also those of the
    // image; a deeper child's would be relative to its own parent. Hidden controls are skipped
    // because a line across them does no harm.
    for (QWidget* control : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (!control->isVisible()) continue;
      const QRect area = control->geometry();
      for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
          ASSERT_EQ(drawn.pixelColor(x, y), window_colour)
              << control->objectName().toStdString() << " at " << x << ", " << y;
        }
      }
    }
    // A line all round: the left and right edges and the bottom painted over most of their
    // length, in a colour far from the window's.
    const auto contrast = [&](QColor colour) {
      return std::abs(colour.lightness() - window_colour.lightness());
    };
    // Starts a quarter of the way down, clear of the caption and the top line. For a height of 100
    // that is rows 25 to 95, 71 rows and 142 pixels on the two sides, and at least 2 * (75 - 4) -
    // 2 = 140 must stand out.
    for (int y = frame->height() / 4; y < frame->height() - 4; ++y) {
      painted += contrast(drawn.pixelColor(0, y)) >= 64 ? 1 : 0;
      painted += contrast(drawn.pixelColor(frame->width() - 2, y)) >= 64 ? 1 : 0;
    }
    EXPECT_GE(painted, 2 * (frame->height() * 3 / 4 - 4) - 2);
    int bottom = 0;
    for (int x = 0; x < frame->width(); ++x)
      bottom += contrast(drawn.pixelColor(x, frame->height() - 2)) >= 64 ? 1 : 0;
    EXPECT_GE(bottom, frame->width() - 4);
    // The caption breaks the top line: white text on the window's colour near the left.
    int caption = 0;
    // Find returns a plain QWidget, so the cast is valid just as long as both named frames really
    // are CaptionFrame objects.
    const int top_line = static_cast<CaptionFrame*>(frame)->TopLineY();
    for (int y = 0; y < 2 * top_line; ++y) {
      for (int x = 6; x < 60; ++x)
        caption += drawn.pixelColor(x, y).lightness() > 200 && y != top_line + 1 ? 1 : 0;
    }
    EXPECT_GT(caption, 20);
    int top = 0;
    // Just the right half is checked, since the caption interrupts the line on the left. For a
    // width of 200 that is 98 columns, of which at least 96 must stand out.
    for (int x = frame->width() / 2; x < frame->width() - 2; ++x)
      top += contrast(drawn.pixelColor(x, top_line)) >= 64 ? 1 : 0;
    EXPECT_GE(top, frame->width() / 2 - 4);
  }
}

TEST_F(MainWindowTest, ListsOpenWithAboutADozenEntriesAndAScrollBar) {
  for (const char* name :
       {"versionList", "levelList", "maskList", "encodingList", "backgroundList", "sizeList"}) {
    SCOPED_TRACE(name);
    QComboBox* list = List(name);
    list->showPopup();
    QAbstractItemView* view = list->view();
    QWidget* popup = view->window();
    ASSERT_TRUE(popup->isVisible());
    const int row = view->sizeHintForRow(0);
    ASSERT_GT(row, 0);
    // A short list is limited by its entries and a long one by the visible maximum: the nine masks
    // can all be shown, while the 41 versions need scrolling.
    const int shown = std::min(list->count(), list->maxVisibleItems());
    EXPECT_LE(list->maxVisibleItems(), 13);
    // The entries shown, and a few pixels of border; the rest is reached by scrolling.
    EXPECT_LE(popup->height(), shown * row + 12) << popup->height() << " for rows of " << row;
    EXPECT_GE(popup->height(), shown * row);
    const bool scrolls = list->count() > list->maxVisibleItems();
    // Lets the pending layout events run first, since the scroll bar's visibility may not be
    // settled right after the popup opens.
    QApplication::processEvents();
    EXPECT_EQ(view->verticalScrollBar()->isVisible(), scrolls)
        << view->verticalScrollBar()->maximum() << " " << view->verticalScrollBarPolicy();
    std::printf("%s: %d entries, popup %d pixels tall, rows of %d\n", name, list->count(),
                popup->height(), row);
    list->hidePopup();
  }
}

TEST_F(MainWindowTest, PreviewAtScaleOneIsThePreviewSize) {
  const QPixmap pixmap = Find<QLabel>("preview")->pixmap();
  EXPECT_EQ(pixmap.size(), QSize(153, 153));
  // At a ratio of one, pixels and logical units agree, which the size above takes for granted; on
  // a denser screen the same preview would need more pixels.
  EXPECT_EQ(pixmap.devicePixelRatio(), 1.0);
}

TEST(TranslationsTest, QtsOwnTextsAreChinese) {
  // The translations must be loaded before the button box is built, because the standard buttons
  // get their texts when they are created.
  ASSERT_TRUE(LoadQtTranslations(*QCoreApplication::instance()))
      << "Qt's translations are missing: install qt6-translations-l10n";
  QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  EXPECT_EQ(buttons.button(QDialogButtonBox::Ok)->text(), QStringLiteral("确定"));
  EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
}

TEST_F(MainWindowTest, HelpWindowHasOneInstance) {
  QPushButton* help = Find<QPushButton>("help");
  EXPECT_EQ(help->text(), QStringLiteral("使用帮助？"));
  QTest::mouseClick(help, Qt::LeftButton);
  QTest::mouseClick(help, Qt::LeftButton);
  auto help_windows = [] {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (widget->objectName() == QStringLiteral("helpWindow")) ++count;
    }
    return count;
  };
  EXPECT_EQ(help_windows(), 1);
  HelpWindow* window = window_->helpWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(window->isModal());
  EXPECT_EQ(window->parentWidget(), nullptr);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("关于&帮助"));
  // 6090 twips wide; taller than 3525 twips by the section on what the window does today.
  EXPECT_EQ(window->width(), 406);
  EXPECT_GT(window->height(), 235);
  EXPECT_FALSE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
  QLabel* title = window->findChild<QLabel*>(QStringLiteral("helpTitle"));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text(), window_->windowTitle());
  QLabel* usage = window->findChild<QLabel*>(QStringLiteral("helpUsage"));
  ASSERT_NE(usage, nullptr);
  EXPECT_EQ(usage->text().split(QLatin1Char('\n')).size(), 7);
  EXPECT_TRUE(usage->text().startsWith(QStringLiteral("使用帮助：\n\n1、")));
  // The first lines at their places; the section below them, its text whole inside the frame
  // and the frame inside the window.
  EXPECT_EQ(title->geometry(), TwipsRect(300, 380, 4695, 375));
  EXPECT_EQ(usage->geometry(), TwipsRect(360, 1155, 4815, 1575));
  QLabel* more = window->findChild<QLabel*>(QStringLiteral("helpMore"));
  ASSERT_NE(more, nullptr);
  EXPECT_GT(more->y(), usage->geometry().bottom());
  EXPECT_GE(more->height(), more->heightForWidth(more->width()));
  EXPECT_LE(more->geometry().bottom(), more->parentWidget()->height());
  EXPECT_LE(more->parentWidget()->geometry().bottom(), window->height());
  for (const char* told : {"状态栏", "另存为…", "PNG、SVG、PDF 或 BMP", "复制图片", "拖到",
                           "图片文件夹", "pelorim-cli -o"}) {
    EXPECT_TRUE(more->text().contains(QString::fromUtf8(told))) << told;
  }
  EXPECT_EQ(window->windowIcon().pixmap(32).toImage(), window_->windowIcon().pixmap(32).toImage());
  // The main window stays usable while it is open.
  Type(TextInput(), QStringLiteral("still works"));
  const test_support::Decoded decoded = DecodeImage(PreviewImage());
  ASSERT_TRUE(decoded.ok);
  EXPECT_EQ(Text(decoded.bytes), "still works");

  // Closed and opened again: the same one window.
  window->close();
  EXPECT_FALSE(window->isVisible());
  QTest::mouseClick(help, Qt::LeftButton);
  EXPECT_EQ(window_->helpWindow(), window);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(help_windows(), 1);
}

}  // namespace
}  // namespace pelorim
