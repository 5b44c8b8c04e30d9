// SPDX-License-Identifier: MIT
// The entry point of the widget tests: one QApplication for the whole program, on the offscreen
// platform unless the environment names another (also when the test list is read at build time,
// outside CTest's environment).
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
