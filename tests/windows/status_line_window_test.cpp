// SPDX-License-Identifier: MIT
// The status line in the real window, offscreen: where it lies, that it takes no focus, that the
// verdict follows the preview and that fast typing never shows a verdict for an older text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/no_dialogs.h"
#include "windows/main_window.h"
#include "windows/status_line_view.h"

namespace pelorim {
namespace {

// Drives a MainWindow through its own input widgets and checks the place, text, tooltip and colour
// of the status label. SetUp gives each test a new window over an empty temporary folder; the
// tests find widgets by object name, so renaming one in the window breaks them. Some messages are
// expected within the call that changes an input, and are read directly. The read-back verdict
// comes later, so a test calls Settled first, which runs the event loop until the pending text is
// gone.
class StatusLineWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = std::make_unique<MainWindow>(folder_.path(), 1252,
                                           std::make_unique<test_support::NoDialogs>());
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    status_ = window_->findChild<QLabel*>(QStringLiteral("statusLine"));
    ASSERT_NE(status_, nullptr);
  }
  // The pending text is recognised by its "…". If the line holds none, this returns at once, so a
  // change must put the line into the pending state before its setter returns. On a timeout the
  // test is marked failed but goes on with the text as it stands.
  QString Settled() {
    // The read-back runs on a worker; its result arrives through the event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !status_->text().contains(u'…'); }, 5000));
    return status_->text();
  }
  static QString Q(const std::string& text) { return QString::fromStdString(text); }

  // Declared before window_ so that it is destroyed after it: the folder must outlive the window
  // that was given its path.
  QTemporaryDir folder_;
  std::unique_ptr<MainWindow> window_;
  // Owned by the window, valid only as long as window_ is.
  QLabel* status_ = nullptr;
};

TEST_F(StatusLineWindowTest, BelowTheSaveFrameWithoutFocus) {
  const QRect save_frame =
      window_->findChild<QGroupBox*>(QStringLiteral("saveOptions"))->geometry();
  EXPECT_GE(status_->y(), save_frame.bottom());
  EXPECT_EQ(status_->x(), save_frame.x());
  EXPECT_EQ(status_->width(), save_frame.width());
  EXPECT_LE(status_->geometry().bottom(), window_->height());
  EXPECT_EQ(status_->focusPolicy(), Qt::NoFocus);
  // 172 bits are 4 for the mode, 8 for the length and 20 × 8 for the bytes; 208 is the 26 data
  // bytes of 3-H.
  EXPECT_EQ(Settled(),
            QStringLiteral("版本 3-H · 掩码 0 · 29×29 模块 · 数据 172/208 位 · ✓ 已读回"));
  EXPECT_TRUE(status_->toolTip().contains(QStringLiteral("分段：字节 20")));

  // Too long for version 1 at level H: said at once, before any read-back.
  auto* version = window_->findChild<QComboBox*>(QStringLiteral("versionList"));
  version->setCurrentIndex(1);
  // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so the test
  // emits it itself.
  emit version->activated(1);
  auto* text = window_->findChild<QLineEdit*>(QStringLiteral("textInput"));
  text->setText(QStringLiteral("https://example.com/abcdefghijklmnopqrst"));
  // Read without Settled, since the message must be there as soon as setText returns. The 40 bytes
  // need 4 + 8 + 320 = 332 bits: more than the 288 of 4-H, within the 368 of 5-H.
  EXPECT_EQ(status_->text(), QStringLiteral("✗ 文本太长：版本 1 在容错 H 下放不下（版本 5 可以）"));

  // Runs only when the variable holds a file path; it saves a picture and compares nothing.
  if (const QByteArray shot = qgetenv("PELORIM_STATUS_LINE_SCREENSHOT"); !shot.isEmpty()) {
    // A symbol that reads with a warning: the summary, the amber mark and the warning after it.
    auto* encoding = window_->findChild<QComboBox*>(QStringLiteral("encodingList"));
    encoding->setCurrentIndex(0);
    emit encoding->activated(0);
    text->setText(QStringLiteral("二维码 https://example.com/"));
    version->setCurrentIndex(0);
    emit version->activated(0);
    Settled();
    window_->grab().save(QString::fromLocal8Bit(shot));
  }
}

TEST_F(StatusLineWindowTest, FastTypingNeverShowsAnOlderVerdict) {
  Settled();
  auto* text = window_->findChild<QLineEdit*>(QStringLiteral("textInput"));
  text->setFocus();
  // With everything selected, the first key replaces the old text instead of adding to it.
  text->selectAll();
  // Each keystroke makes a new symbol while the first read-back still runs; none of the results
  // reaches the window before the typing ends.
  QTest::keyClicks(text, QStringLiteral("1234567"));
  EXPECT_TRUE(status_->text().endsWith(QStringLiteral("正在读回…")));
  // Seven digits in numeric mode: 4 + 10 bits of header, then 10 + 10 + 4 for the groups 123, 456
  // and 7, which makes 38.
  EXPECT_EQ(Settled(), QStringLiteral("版本 1-H · 掩码 0 · 21×21 模块 · 数据 38/72 位 · ✓ 已读回"));
  // A lower bound, because how many read-backs are overtaken depends on timing.
  EXPECT_GE(window_->model().discarded_verdicts(), 1);
  EXPECT_EQ(Q(window_->model().status_line().text), status_->text());
}

// WCAG 2 contrast of two Qt colours.
double Contrast(const QColor& a, const QColor& b) {
  return ContrastRatio(
      Colour{static_cast<std::uint8_t>(a.red()), static_cast<std::uint8_t>(a.green()),
             static_cast<std::uint8_t>(a.blue())},
      Colour{static_cast<std::uint8_t>(b.red()), static_cast<std::uint8_t>(b.green()),
             static_cast<std::uint8_t>(b.blue())});
}

TEST_F(StatusLineWindowTest, ColoursSayTheSeverityAndTheSummaryStays) {
  QTemporaryDir files;
  const QString not_a_picture = files.filePath(QStringLiteral("logo.jpg"));
  {
    // The inner scope closes the file, so its bytes are on disk before the window opens it.
    QFile file(not_a_picture);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("no picture");
  }
  auto* text = window_->findChild<QLineEdit*>(QStringLiteral("textInput"));
  auto* background = window_->findChild<QComboBox*>(QStringLiteral("backgroundList"));
  auto* encoding = window_->findChild<QComboBox*>(QStringLiteral("encodingList"));
  auto* logo = window_->findChild<QLineEdit*>(QStringLiteral("logoPath"));
  auto choose = [](QComboBox* list, const QString& item) {
    // The item is found by its visible text; an unknown text gives -1, which clears the selection.
    const int index = list->findText(item);
    list->setCurrentIndex(index);
    emit list->activated(index);
  };
  struct Case {
    const char* name;
    std::function<void()> change;
    QColor colour;
    std::vector<QString> tooltip_holds;
  };
  // The cases build on each other in one window, so their order matters: the third still expects
  // the code page warning caused by the text of the second.
  const Case cases[] = {
      {"readable", [] {}, kStatusOkColour, {QStringLiteral("zxing：读出；zbar：读出")}},
      {"characters lost to code page 1252",
       [&] {
         choose(encoding, QStringLiteral("ANSI"));
         text->setText(QStringLiteral("二维码 https://example.com/"));
       },
       kStatusWarningColour,
       {QStringLiteral("⚠ 3 个字符不在代码页 1252 中，已变成 ?")}},
      {"three warnings at once",
       [&] {
         choose(background, QStringLiteral("黑色"));
         logo->setText(not_a_picture);
         // The logo is not loaded within setText, so its warning has to be waited for. A failed
         // ASSERT leaves only this lambda, and the loop goes on.
         ASSERT_TRUE(QTest::qWaitFor([&] { return !window_->LogoLoading(); }, 10000));
       },
       kStatusErrorColour,
       {QStringLiteral("⚠ 前景与背景对比度太低（1.0:1）"),
        QStringLiteral("⚠ Logo 文件读不出：不是能载入的图片"),
        QStringLiteral("⚠ 3 个字符不在代码页 1252 中，已变成 ?")}},
  };
  const QColor window_colour = window_->palette().color(QPalette::Window);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change();
    const QString line = Settled();
    // The summary and the mark stay in front; what does not fit is counted.
    EXPECT_TRUE(line.startsWith(QStringLiteral("版本 "))) << line.toStdString();
    EXPECT_TRUE(line.contains(QRegularExpression(QStringLiteral(" · [✓✗?] "))))
        << line.toStdString();
    // The cast is unchecked: the label named statusLine must really be a StatusLineView.
    EXPECT_TRUE(static_cast<StatusLineView*>(status_)->Fits(line)) << line.toStdString();
    // The readable case lists a tooltip text that is no warning, hence the 1 taken off. With three
    // warnings and one shown, the line must end in " +2".
    const std::size_t warnings = c.tooltip_holds.size() - (c.colour == kStatusOkColour ? 1 : 0);
    const qsizetype shown = line.count(QStringLiteral("⚠"));
    if (static_cast<std::size_t>(shown) < warnings) {
      EXPECT_TRUE(line.endsWith(QStringLiteral(" +") + QString::number(warnings - shown)))
          << line.toStdString();
    }
    const QColor colour = status_->palette().color(QPalette::WindowText);
    EXPECT_EQ(colour, c.colour);
    EXPECT_GE(Contrast(colour, window_colour), 4.5);
    for (const QString& part : c.tooltip_holds)
      EXPECT_TRUE(status_->toolTip().contains(part)) << status_->toolTip().toStdString();
  }
  // The most serious warning comes first.
  const QString tip = status_->toolTip();
  // indexOf gives -1 for a missing text, which would pass here; the loop above has checked that
  // both are present.
  EXPECT_LT(tip.indexOf(QStringLiteral("对比度太低")), tip.indexOf(QStringLiteral("代码页 1252")));
}

TEST_F(StatusLineWindowTest, ACutPasteAndAMissingLogoAreSaid) {
  Settled();
  auto* text = window_->findChild<QLineEdit*>(QStringLiteral("textInput"));
  // 100 characters over the limit, so the paste has to be cut.
  QApplication::clipboard()->setText(QString(text->maxLength() + 100, u'7'));
  text->selectAll();
  text->paste();
  EXPECT_EQ(text->text().size(), text->maxLength());
  EXPECT_TRUE(
      status_->toolTip().contains(QStringLiteral("⚠ 已截断到 %1 个字符").arg(text->maxLength())))
      << status_->toolTip().toStdString();
  // One character fewer, and the notice must go at once, without waiting for a read-back.
  QTest::keyClick(text, Qt::Key_Backspace);
  EXPECT_FALSE(status_->toolTip().contains(QStringLiteral("已截断")));

  // A path still being typed is not reported until typing pauses.
  auto* logo = window_->findChild<QLineEdit*>(QStringLiteral("logoPath"));
  logo->setText(QStringLiteral("/nonexistent/logo.p"));
  logo->setText(QStringLiteral("/nonexistent/logo.png"));
  // No event loop has run since setText, so the typing pause cannot have ended yet.
  EXPECT_FALSE(status_->toolTip().contains(QStringLiteral("Logo 文件读不出")));
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return status_->toolTip().contains(QStringLiteral("⚠ Logo 文件读不出：文件不存在")); },
      kLogoTypingPauseMs * 5));
}

}  // namespace
}  // namespace pelorim
