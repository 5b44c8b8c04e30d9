// SPDX-License-Identifier: MIT
// The status line in the real window, offscreen: where it lies, that it takes no focus, that the
// verdict follows the preview and that fast typing never shows a verdict for an older text.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <string>

#include "support/no_dialogs.h"
#include "windows/main_window.h"

namespace pelorim {
namespace {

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
  QString Settled() {
    // The read-back runs on a worker; its result arrives through the event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !status_->text().contains(u'…'); }, 5000));
    return status_->text();
  }
  static QString Q(const std::string& text) { return QString::fromStdString(text); }

  QTemporaryDir folder_;
  std::unique_ptr<MainWindow> window_;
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
  EXPECT_EQ(Settled(),
            QStringLiteral("版本 3-H · 掩码 0 · 29×29 模块 · 数据 172/208 位 · ✓ 已读回"));
  EXPECT_TRUE(status_->toolTip().contains(QStringLiteral("分段：字节 20")));

  // Too long for version 1 at level H: said at once, before any read-back.
  auto* version = window_->findChild<QComboBox*>(QStringLiteral("versionList"));
  version->setCurrentIndex(1);
  emit version->activated(1);
  auto* text = window_->findChild<QLineEdit*>(QStringLiteral("textInput"));
  text->setText(QStringLiteral("https://example.com/abcdefghijklmnopqrst"));
  EXPECT_EQ(status_->text(), QStringLiteral("✗ 文本太长：版本 1 在容错 H 下放不下（版本 5 可以）"));

  if (const QByteArray shot = qgetenv("PELORIM_STATUS_LINE_SCREENSHOT"); !shot.isEmpty()) {
    text->setText(QStringLiteral("https://example.com/"));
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
  text->selectAll();
  // Each keystroke makes a new symbol while the first read-back still runs; none of the results
  // reaches the window before the typing ends.
  QTest::keyClicks(text, QStringLiteral("1234567"));
  EXPECT_TRUE(status_->text().endsWith(QStringLiteral("正在读回…")));
  EXPECT_EQ(Settled(), QStringLiteral("版本 1-H · 掩码 0 · 21×21 模块 · 数据 38/72 位 · ✓ 已读回"));
  EXPECT_GE(window_->model().discarded_verdicts(), 1);
  EXPECT_EQ(Q(window_->model().status_line().text), status_->text());
}

}  // namespace
}  // namespace pelorim
