// SPDX-License-Identifier: MIT
// Getting the symbol out of the window: Save As in each format read back (PNG and BMP by
// zxing-cpp, SVG rendered with rsvg-convert, PDF with Ghostscript), with and without the logo;
// the clipboard; the drag data; the shortcuts and the context menu; nothing offered without a
// symbol. The real widgets on the offscreen platform; dialogs answered by a stand-in.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QUrl>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "support/decode.h"
#include "support/scripted_dialogs.h"
#include "support/window_test.h"
#include "windows/dialogs.h"
#include "windows/main_window.h"
#include "windows/picture_export.h"
#include "windows/translations.h"

namespace pelorim {
namespace {

QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string DecodeText(const QImage& image) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  const test_support::Decoded decoded = test_support::DecodeRgb(
      rgb.constBits(), rgb.width(), rgb.height(), static_cast<int>(rgb.bytesPerLine()));
  if (!decoded.ok) return "not decoded: " + decoded.error;
  return {decoded.bytes.begin(), decoded.bytes.end()};
}

// Renders a vector file to a picture with a program of its own.
QImage Rendered(const QString& path, const QString& scratch) {
  const QString png = scratch + QStringLiteral("/rendered.png");
  QFile::remove(png);
  QProcess process;
  if (path.endsWith(QStringLiteral(".svg"))) {
    process.start(QStringLiteral("rsvg-convert"), {QStringLiteral("-o"), png, path});
  } else {
    process.start(QStringLiteral("gs"),
                  {QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"),
                   QStringLiteral("-dNOPAUSE"), QStringLiteral("-sDEVICE=png16m"),
                   QStringLiteral("-r72"), QStringLiteral("-o"), png, path});
  }
  EXPECT_TRUE(process.waitForFinished(30000));
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  return QImage(png);
}

class ExportTest : public test_support::WindowTest<test_support::ScriptedDialogs> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(UseScratchHome(true));
    out_ = folder_.path() + QStringLiteral("/out");
    ASSERT_TRUE(QDir().mkpath(out_));
    Open(folder_.path());
  }
  // A square logo of one colour (red unless told), shown over the preview.
  void SetLogo(int side = 40, Qt::GlobalColor colour = Qt::red) {
    QImage logo(side, side, QImage::Format_RGB32);
    logo.fill(colour);
    const QString path = folder_.path() + QStringLiteral("/logo.png");
    ASSERT_TRUE(logo.save(path, "PNG"));
    Find<QLineEdit>("logoPath")->setText(path);
    WaitForLogo();
    ASSERT_FALSE(Find<QLabel>("logoPreview")->pixmap().isNull());
  }
  void SaveAs(const QString& path, int filter, bool include_logo) {
    dialogs_->saves.push_back({path, filter, include_logo});
    QTest::keyClick(window_.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  }
  void SetText(const QString& text) { Find<QLineEdit>("textInput")->setText(text); }

  QString out_;
};

TEST_F(ExportTest, SaveAsEveryFormatWithAndWithoutTheLogoReadsBack) {
  const struct {
    const char* name;
    int filter;
    int side;  // read back: 200 for the raster files; 33 modules x 6 for the vectors
  } formats[] = {{"qr.png", 0, 200}, {"qr.svg", 1, 198}, {"qr.pdf", 2, 198}, {"qr.bmp", 3, 200}};
  for (bool with_logo : {false, true}) {
    if (with_logo) {
      ASSERT_NO_FATAL_FAILURE(SetLogo());
    }
    for (const auto& format : formats) {
      SCOPED_TRACE(std::string(format.name) + (with_logo ? " with logo" : ""));
      const QString path = out_ + (with_logo ? "/logo-" : "/") + QString::fromUtf8(format.name);
      dialogs_->messages.clear();
      SaveAs(path, format.filter, with_logo);
      ASSERT_EQ(dialogs_->messages.size(), 1u);
      EXPECT_EQ(dialogs_->messages[0], Q(kSavedToFolderMessage) + path);
      const bool vector = format.filter == 1 || format.filter == 2;
      const QImage picture = vector ? Rendered(path, folder_.path()) : QImage(path);
      ASSERT_EQ(picture.size(), QSize(format.side, format.side));
      EXPECT_EQ(DecodeText(picture), std::string(kDefaultText));
      // The logo's square lies where it lies over the preview: 930/2300 to 1370/2300 of the side.
      const QColor centre = picture.pixelColor(picture.width() / 2, picture.height() / 2);
      EXPECT_EQ(centre == QColor(Qt::red), with_logo) << centre.name().toStdString();
      const int inside = format.side * 960 / 2300;
      const int outside = format.side * 900 / 2300;
      EXPECT_EQ(picture.pixelColor(inside, inside) == QColor(Qt::red), with_logo);
      EXPECT_NE(picture.pixelColor(outside, format.side / 2), QColor(Qt::red));
    }
  }
  // The first dialog opened at home (there is no pictures folder), the later ones where the last
  // file went, in the format used last.
  ASSERT_EQ(dialogs_->save_calls.size(), 8u);
  EXPECT_EQ(dialogs_->save_calls[0].folder, home_);
  EXPECT_EQ(dialogs_->save_calls[0].name, QStringLiteral("二维码200x200.png"));
  EXPECT_EQ(dialogs_->save_calls[0].filter, 0);
  EXPECT_EQ(dialogs_->save_calls[1].folder, out_);
  EXPECT_EQ(dialogs_->save_calls[1].name, QStringLiteral("二维码200x200.png"));
  EXPECT_EQ(dialogs_->save_calls[2].name, QStringLiteral("二维码200x200.svg"));
  EXPECT_EQ(dialogs_->save_calls[2].filter, 1);
  EXPECT_EQ(dialogs_->save_calls[0].filters,
            (QStringList{QStringLiteral("PNG 图片 (*.png)"), QStringLiteral("SVG 矢量图 (*.svg)"),
                         QStringLiteral("PDF 文档 (*.pdf)"), QStringLiteral("BMP 图片 (*.bmp)")}));
  // The check box only when a logo is shown.
  EXPECT_FALSE(dialogs_->save_calls[3].offer_logo);
  EXPECT_TRUE(dialogs_->save_calls[4].offer_logo);
}

TEST_F(ExportTest, SaveAsWithoutASuffixTakesTheFiltersAndKeepsThePartsFileAlone) {
  SaveAs(out_ + QStringLiteral("/named"), 1, false);
  ASSERT_EQ(dialogs_->messages.size(), 1u);
  EXPECT_TRUE(QFile::exists(out_ + QStringLiteral("/named.svg")));
  // Save As neither consumes the picture the save button writes nor writes that file.
  EXPECT_FALSE(QFile::exists(folder_.path() + QStringLiteral("/二维码200x200.BMP")));
  QTest::keyClick(window_.get(), Qt::Key_S, Qt::ControlModifier);  // presses the save button
  ASSERT_EQ(dialogs_->messages.size(), 2u);
  EXPECT_EQ(dialogs_->messages[1], Q(kSavedMessage));
  EXPECT_EQ(QImage(folder_.path() + QStringLiteral("/二维码200x200.BMP")).size(), QSize(200, 200));
  // After the save consumed the kept picture, Save As still writes the same picture.
  SaveAs(out_ + QStringLiteral("/after.png"), 0, false);
  EXPECT_EQ(DecodeText(QImage(out_ + QStringLiteral("/after.png"))), std::string(kDefaultText));
  // Cancel writes nothing and says nothing.
  const std::size_t said = dialogs_->messages.size();
  QTest::keyClick(window_.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(dialogs_->messages.size(), said);
}

TEST_F(ExportTest, SaveAsThatCannotWriteNamesTheFileAndKeepsTheOldOne) {
  // An existing file is replaced whole; a folder in the way and a missing folder fail with the
  // file's name, leaving what was there.
  const QString existing = out_ + QStringLiteral("/old.png");
  QFile file(existing);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("old");
  file.close();
  SaveAs(existing, 0, false);
  EXPECT_EQ(DecodeText(QImage(existing)), std::string(kDefaultText));

  const QString in_the_way = out_ + QStringLiteral("/folder.png");
  ASSERT_TRUE(QDir().mkpath(in_the_way));
  const QString missing = out_ + QStringLiteral("/no/such/folder.png");
  for (const QString& path : {in_the_way, missing}) {
    SCOPED_TRACE(path.toStdString());
    dialogs_->messages.clear();
    SaveAs(path, 0, false);
    ASSERT_EQ(dialogs_->messages.size(), 1u);
    EXPECT_TRUE(dialogs_->messages[0].startsWith(Q(kSaveErrorPrefix)));
    EXPECT_TRUE(dialogs_->messages[0].contains(path)) << dialogs_->messages[0].toStdString();
  }
  EXPECT_TRUE(QFileInfo(in_the_way).isDir());
  EXPECT_EQ(QDir(out_).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            (QStringList{QStringLiteral("folder.png"), QStringLiteral("old.png")}));
}

TEST_F(ExportTest, WrittenFileCheckAddsItsWordToTheMessage) {
  QString checked;
  window_->SetWrittenFileCheck([&checked](const QString& path, bool) {
    checked = path;
    return QStringLiteral("checked");
  });
  const QString path = out_ + QStringLiteral("/checked.png");
  SaveAs(path, 0, false);
  EXPECT_EQ(checked, path);
  ASSERT_EQ(dialogs_->messages.size(), 1u);
  EXPECT_EQ(dialogs_->messages[0], Q(kSavedToFolderMessage) + path + QStringLiteral("\nchecked"));
}

TEST_F(ExportTest, SaveAsReadsTheFileBackAndWarnsWhenItWillNotScan) {
  // A black logo over a level-L symbol of version 3 hides more codewords of a block than the
  // level corrects. Saved without it the file scans and the message is the plain one; with it
  // the message adds one line, and a reader of our own confirms that the file does not read.
  const std::string text = "https://example.com/abcdefghijklmnopqrst";
  SetText(Q(text));
  ASSERT_NO_FATAL_FAILURE(SetLogo(40, Qt::black));
  ASSERT_NO_FATAL_FAILURE(Choose("levelList", 0));
  ASSERT_EQ(window_->model().position(OptionList::kLevel), 0);
  const QString warning = QStringLiteral("\n⚠ 该文件可能无法扫描：");
  const struct {
    const char* suffix;
    int filter;
  } formats[] = {{"png", 0}, {"svg", 1}, {"pdf", 2}, {"bmp", 3}};
  for (const auto& format : formats) {
    for (bool with_logo : {false, true}) {
      SCOPED_TRACE(std::string(format.suffix) + (with_logo ? " with logo" : ""));
      const QString path = out_ + (with_logo ? "/logo." : "/plain.") + format.suffix;
      dialogs_->messages.clear();
      SaveAs(path, format.filter, with_logo);
      ASSERT_EQ(dialogs_->messages.size(), 1u);
      const QString& message = dialogs_->messages[0];
      const bool vector = format.filter == 1 || format.filter == 2;
      const std::string decoded =
          DecodeText(vector ? Rendered(path, folder_.path()) : QImage(path));
      if (!with_logo) {
        EXPECT_EQ(message, Q(kSavedToFolderMessage) + path);
        EXPECT_EQ(decoded, text);
        continue;
      }
      EXPECT_TRUE(message.startsWith(Q(kSavedToFolderMessage) + path + warning))
          << message.toStdString();
      EXPECT_TRUE(message.contains(QStringLiteral("超出纠错能力"))) << message.toStdString();
      EXPECT_FALSE(message.contains(QStringLiteral("⚠ Logo"))) << message.toStdString();
      EXPECT_EQ(message.count(QLatin1Char('\n')), 1);
      EXPECT_TRUE(decoded.starts_with("not decoded")) << decoded;
    }
  }
}

TEST_F(ExportTest, CopyPutsTheImageAndTheSvgOnTheClipboard) {
  ASSERT_NO_FATAL_FAILURE(SetLogo());
  QGuiApplication::clipboard()->clear();
  QTest::keyClick(window_.get(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  ASSERT_TRUE(data->hasImage());
  const QImage image = qvariant_cast<QImage>(data->imageData());
  ASSERT_EQ(image.size(), QSize(200, 200));
  EXPECT_EQ(DecodeText(image), std::string(kDefaultText));
  EXPECT_EQ(image.pixelColor(100, 100), QColor(Qt::red));  // with the logo
  ASSERT_TRUE(data->hasFormat(QStringLiteral("image/svg+xml")));
  const QByteArray svg = data->data(QStringLiteral("image/svg+xml"));
  EXPECT_TRUE(svg.startsWith("<?xml"));
  EXPECT_TRUE(svg.contains("<image ")) << "the logo, embedded";

  // Ctrl+C in the text box still copies the text.
  QLineEdit* text = Find<QLineEdit>("textInput");
  text->setFocus();
  text->selectAll();
  QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), Q(kDefaultText));
}

TEST_F(ExportTest, DragCarriesAPngFileAndTheImage) {
  std::unique_ptr<QMimeData> data(window_->DragData());
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(data->urls().size(), 1);
  const QString path = data->urls()[0].toLocalFile();
  EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("二维码200x200.png"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.read(8).startsWith("\x89PNG"));
  EXPECT_EQ(DecodeText(QImage(path)), std::string(kDefaultText));
  EXPECT_TRUE(data->hasImage());
  // The same symbol as vectors, as the clipboard has it.
  ASSERT_TRUE(data->hasFormat(QStringLiteral("image/svg+xml")));
  const QByteArray svg = data->data(QStringLiteral("image/svg+xml"));
  EXPECT_TRUE(svg.startsWith("<?xml"));
  EXPECT_TRUE(svg.contains("<svg"));
}

TEST_F(ExportTest, DraggingThePreviewStartsADragOfThePngFile) {
  for (const char* start : {"preview", "logoPreview"}) {
    SCOPED_TRACE(start);
    QWidget* from = Find<QWidget>(start);
    QTest::mousePress(from, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseMove(from, QPoint(40, 40));
    // The drag has ended at once (no button is down on the offscreen screen); its object waits
    // to be deleted, with what it carried.
    QDrag* drag = Find<QWidget>("preview")->findChild<QDrag*>();
    ASSERT_NE(drag, nullptr);
    const bool had_image = drag->mimeData()->hasImage();
    const QString dragged =
        drag->mimeData()->urls().isEmpty() ? QString() : drag->mimeData()->urls()[0].toLocalFile();
    QTest::mouseRelease(from, Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    delete drag;
    EXPECT_TRUE(had_image);
    ASSERT_FALSE(dragged.isEmpty());
    EXPECT_EQ(DecodeText(QImage(dragged)), std::string(kDefaultText));
  }
}

TEST_F(ExportTest, LargestPictureWithALargeLogoCopiesAndDrags) {
  // The time these take is measured by bench/window_bench.cpp (BM_WindowCopyWithLogo,
  // BM_WindowDragDataWithLogo).
  ASSERT_NO_FATAL_FAILURE(SetLogo(512));
  QComboBox* sizes = Find<QComboBox>("sizeList");
  sizes->setFocus();
  while (sizes->currentIndex() < 3)
    QTest::keyClick(sizes, Qt::Key_Down);
  ASSERT_EQ(window_->model().saved_side(), 512);
  window_->CopyToClipboard();
  const QImage copied =
      qvariant_cast<QImage>(QGuiApplication::clipboard()->mimeData()->imageData());
  EXPECT_EQ(copied.size(), QSize(512, 512));
  EXPECT_EQ(copied.pixelColor(256, 256), QColor(Qt::red));
  std::unique_ptr<QMimeData> data(window_->DragData());
  ASSERT_NE(data, nullptr);
  const QImage dragged(data->urls()[0].toLocalFile());
  EXPECT_EQ(dragged.size(), QSize(512, 512));
  EXPECT_EQ(DecodeText(dragged), std::string(kDefaultText));
}

TEST_F(ExportTest, ActionsAreInTheContextMenuWithTheirShortcuts) {
  QWidget* preview = Find<QWidget>("previewFrame");
  EXPECT_EQ(preview->contextMenuPolicy(), Qt::ActionsContextMenu);
  QStringList shown;
  for (QAction* action : preview->actions()) {
    EXPECT_TRUE(action->isShortcutVisibleInContextMenu());
    shown << action->text() + QLatin1Char('\t') + action->shortcut().toString();
  }
  EXPECT_EQ(shown,
            (QStringList{
                QStringLiteral("另存为…\tCtrl+Shift+S"), QStringLiteral("复制图片\tCtrl+Shift+C"),
                QStringLiteral("立即保存二维码\tCtrl+S"), QStringLiteral("前景色设定…\t")}));
  // The colour dialog from the keyboard: through the menu's action.
  Find<QAction>("foregroundAction")->trigger();
  EXPECT_EQ(dialogs_->colour_calls.size(), 1u);
}

TEST_F(ExportTest, WithoutASymbolNothingIsOffered) {
  QSignalSpy availability(window_.get(), &MainWindow::exportAvailabilityChanged);
  SetText(QString(3000, QLatin1Char('a')));  // fits no version at level H
  ASSERT_FALSE(window_->ExportAvailable());
  ASSERT_FALSE(availability.isEmpty());
  EXPECT_FALSE(availability.last().at(0).toBool());
  EXPECT_FALSE(Find<QAction>("saveAsAction")->isEnabled());
  EXPECT_FALSE(Find<QAction>("copyAction")->isEnabled());
  QTest::keyClick(window_.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(dialogs_->save_calls.empty());
  EXPECT_EQ(window_->DragData(), nullptr);
  // The reason the status line can give.
  ASSERT_TRUE(window_->model().last_failure().has_value());
  EXPECT_NE(DescribeDoesNotFit(*window_->model().last_failure()).find("容纳不下"),
            std::string::npos);

  SetText(QStringLiteral("fits"));
  EXPECT_TRUE(window_->ExportAvailable());
  EXPECT_TRUE(availability.last().at(0).toBool());
  EXPECT_TRUE(Find<QAction>("saveAsAction")->isEnabled());
  EXPECT_TRUE(Find<QAction>("copyAction")->isEnabled());
}

// Across runs: the folder and format used last, from the settings file in the user's
// configuration folder; the pictures folder before any, and again when that folder has gone.
TEST_F(ExportTest, SaveAsRemembersItsFolderAndFormatAcrossRuns) {
  const QString pictures = home_ + QStringLiteral("/Pictures");
  ASSERT_TRUE(QDir().mkpath(pictures));
  SaveAs(out_ + QStringLiteral("/first.svg"), 1, false);
  ASSERT_EQ(dialogs_->save_calls.size(), 1u);
  EXPECT_EQ(dialogs_->save_calls[0].folder, pictures);
  EXPECT_EQ(dialogs_->save_calls[0].filter, 0);
  EXPECT_TRUE(QFileInfo::exists(home_ + QStringLiteral("/.config/pelorim/pelorim.conf")));

  Open(folder_.path());
  SaveAs(out_ + QStringLiteral("/second.pdf"), 2, false);
  ASSERT_EQ(dialogs_->save_calls.size(), 1u);
  EXPECT_EQ(dialogs_->save_calls[0].folder, out_);
  EXPECT_EQ(dialogs_->save_calls[0].name, QStringLiteral("二维码200x200.svg"));
  EXPECT_EQ(dialogs_->save_calls[0].filter, 1);

  // The folder is gone: the pictures folder again, in the format used last.
  ASSERT_TRUE(QDir(out_).removeRecursively());
  Open(folder_.path());
  SaveAs(QString(), 0, false);
  ASSERT_EQ(dialogs_->save_calls.size(), 1u);
  EXPECT_EQ(dialogs_->save_calls[0].folder, pictures);
  EXPECT_EQ(dialogs_->save_calls[0].name, QStringLiteral("二维码200x200.pdf"));
  EXPECT_EQ(dialogs_->save_calls[0].filter, 2);
}

// An installed program's logo dialog: the pictures folder (home without one), then the folder
// of the logo chosen last, also in the next run.
TEST_F(ExportTest, InstalledLogoDialogOpensInPicturesThenInTheLastFolder) {
  QImage logo(20, 20, QImage::Format_RGB32);
  logo.fill(Qt::red);
  const QString chosen = out_ + QStringLiteral("/logo.png");
  ASSERT_TRUE(logo.save(chosen, "PNG"));
  Open(QStringLiteral("/usr/bin"));
  QAction* choose = window_->findChild<QAction*>(QStringLiteral("chooseLogoAction"));
  ASSERT_NE(choose, nullptr);
  choose->trigger();  // cancelled
  ASSERT_EQ(dialogs_->file_calls.size(), 1u);
  EXPECT_EQ(dialogs_->file_calls[0].folder, home_);
  const QString pictures = home_ + QStringLiteral("/Pictures");
  ASSERT_TRUE(QDir().mkpath(pictures));
  dialogs_->files = {chosen};
  choose->trigger();
  ASSERT_EQ(dialogs_->file_calls.size(), 2u);
  EXPECT_EQ(dialogs_->file_calls[1].folder, pictures);
  WaitForLogo();

  Open(QStringLiteral("/usr/bin"));
  window_->findChild<QAction*>(QStringLiteral("chooseLogoAction"))->trigger();
  ASSERT_EQ(dialogs_->file_calls.size(), 1u);
  EXPECT_EQ(dialogs_->file_calls[0].folder, out_);
}

// Qt's own save dialog at its first size: Chinese file types, the format asked for chosen, and
// every column of the file list wide enough for its heading and its entries.
TEST_F(ExportTest, SaveDialogShowsEveryColumnWhole) {
  ASSERT_TRUE(LoadQtTranslations(*QCoreApplication::instance()));
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(Qt::white);
  ASSERT_TRUE(picture.save(out_ + QStringLiteral("/二维码512x512-一个相当长的文件名.svg"), "PNG"));
  QStringList filters;
  for (const ExportFormatEntry& entry : kExportFormats)
    filters << QString::fromUtf8(entry.filter);
  const std::unique_ptr<QFileDialog> dialog =
      MakeSaveDialog(window_.get(), QStringLiteral("另存为"), out_,
                     QStringLiteral("二维码200x200.svg"), filters, 1, true);
  EXPECT_EQ(dialog->selectedNameFilter(), QStringLiteral("SVG 矢量图 (*.svg)"));
  dialog->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
  auto* files = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
  ASSERT_NE(files, nullptr);
  ASSERT_TRUE(files->isVisible());
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return files->model()->rowCount(files->rootIndex()) > 0; }, 5000));
  QApplication::processEvents();
  const QHeaderView* header = files->header();
  int total = 0;
  for (int column = 0; column < header->count(); ++column) {
    if (header->isSectionHidden(column)) continue;
    SCOPED_TRACE(header->model()->headerData(column, Qt::Horizontal).toString().toStdString());
    EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column));
    EXPECT_GE(header->sectionSize(column),
              static_cast<const QAbstractItemView*>(files)->sizeHintForColumn(column));
    total += header->sectionSize(column);
  }
  EXPECT_GE(header->count(), 4);
  EXPECT_LE(total, files->viewport()->width());
  EXPECT_FALSE(files->horizontalScrollBar()->isVisible());
  EXPECT_NE(dialog->findChild<QCheckBox*>(QStringLiteral("includeLogo")), nullptr);
  dialog->close();
}

}  // namespace
}  // namespace pelorim
