// SPDX-License-Identifier: MIT
// The preview on a high-density screen (Qt's scale factor 1.5 or 2, set before the application
// starts): drawn at device pixels, every module solid, only the two colours of the symbol.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QSet>
#include <QTest>
#include <cmath>
#include <memory>

#include "support/decode.h"
#include "support/no_dialogs.h"
#include "windows/main_window.h"

namespace pelorim {
namespace {

TEST(HighDensityTest, PreviewHasOnlyTheTwoColoursAtDevicePixels) {
  MainWindow window(QStringLiteral("/tmp"), 936, std::make_unique<test_support::NoDialogs>());
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const qreal ratio = window.devicePixelRatioF();
  ASSERT_EQ(ratio, qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
  QLabel* preview = window.findChild<QLabel*>(QStringLiteral("preview"));
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->size(), QSize(153, 153));  // in device-independent pixels

  // The picture the label holds is drawn at device pixels.
  const QPixmap pixmap = preview->pixmap();
  const int side = static_cast<int>(std::lround(153 * ratio));
  EXPECT_EQ(pixmap.size(), QSize(side, side));
  EXPECT_EQ(pixmap.devicePixelRatio(), ratio);

  // What the screen shows of the preview: only black and white, and it decodes.
  const QImage shot = window.grab(QRect(preview->mapTo(&window, QPoint()), preview->size()))
                          .toImage()
                          .convertToFormat(QImage::Format_RGB888);
  ASSERT_EQ(shot.width(), side);
  QSet<QRgb> colours;
  for (int y = 0; y < shot.height(); ++y) {
    for (int x = 0; x < shot.width(); ++x)
      colours.insert(shot.pixel(x, y));
  }
  EXPECT_EQ(colours, (QSet<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)}));
  const test_support::Decoded decoded = test_support::DecodeRgb(
      shot.constBits(), shot.width(), shot.height(), static_cast<int>(shot.bytesPerLine()));
  ASSERT_TRUE(decoded.ok) << decoded.error;
  EXPECT_EQ(std::string(decoded.bytes.begin(), decoded.bytes.end()), std::string(kDefaultText));
}

}  // namespace
}  // namespace pelorim

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Listing the tests at build time runs without CTest's environment.
  if (qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")) qputenv("QT_SCALE_FACTOR", "2");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
