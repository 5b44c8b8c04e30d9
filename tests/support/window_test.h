// SPDX-License-Identifier: MIT
// A fixture for the tests that drive the real main window: a scratch folder that also holds the
// user's home (nothing a test saves reaches the real one), the window opened over dialogs of the
// test's own (FakeDialogs, which the test keeps a pointer to), and the lookups and keyboard steps
// the tests share.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <memory>

#include "windows/main_window.h"

namespace pelorim::test_support {

template <class FakeDialogs>
class WindowTest : public ::testing::Test {
 protected:
  // HOME and XDG_CONFIG_HOME point into the scratch folder; create_home makes the folder too.
  void UseScratchHome(bool create_home) {
    ASSERT_TRUE(folder_.isValid());
    home_ = QDir(folder_.path()).filePath(QStringLiteral("home"));
    if (create_home) {
      ASSERT_TRUE(QDir().mkpath(home_));
    }
    qputenv("HOME", QFile::encodeName(home_));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_ + QStringLiteral("/.config")));
  }

  // Opens a new window (closing the one before) with program_folder as the program's folder,
  // the legacy code page 936, and new dialogs; waits until it is shown and active.
  void Open(const QString& program_folder) {
    window_.reset();
    auto dialogs = std::make_unique<FakeDialogs>();
    dialogs_ = dialogs.get();
    window_ = std::make_unique<MainWindow>(program_folder, 936, std::move(dialogs));
    window_->show();
    QApplication::setActiveWindow(window_.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  }

  // Closes whatever the test left open (a help window, a dialog) before the window goes.
  void TearDown() override {
    for (QWidget* widget : QApplication::topLevelWidgets())
      widget->close();
    window_.reset();
  }

  template <typename T>
  T* Find(const char* name) {
    T* widget = window_->findChild<T*>(QString::fromUtf8(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }

  // Waits until the logo named last is decoded (or refused) and shown.
  void WaitForLogo() {
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window_->LogoLoading(); }, 20000));
  }

  // Chooses an item of a list with the keyboard, as a user does with the arrow keys.
  void Choose(const char* name, int position) { Choose(Find<QComboBox>(name), position); }
  void Choose(QComboBox* list, int position) {
    list->setFocus();
    while (list->currentIndex() < position)
      QTest::keyClick(list, Qt::Key_Down);
    while (list->currentIndex() > position)
      QTest::keyClick(list, Qt::Key_Up);
    ASSERT_EQ(list->currentIndex(), position);
  }

  QTemporaryDir folder_;
  QString home_;
  FakeDialogs* dialogs_ = nullptr;
  std::unique_ptr<MainWindow> window_;
};

}  // namespace pelorim::test_support
