// SPDX-License-Identifier: MIT
#include "windows/help_window.h"

#include <QGroupBox>
#include <QLabel>
#include <QPalette>

#include "windows/fonts.h"
#include "windows/geometry.h"
#include "windows/window_title.h"

namespace pelorim {

namespace {

// The window's background: the menu text colour of the standard Windows scheme, black.
const QColor kHelpBackground(0x00, 0x00, 0x00);
const QColor kTitleColour(0x00, 0xFF, 0xFF);  // cyan
const QColor kUsageColour(0xFF, 0xFF, 0xFF);  // white

// Seven lines; the second, fourth and sixth are empty.
constexpr char kUsageText[] =
    "使用帮助：\n"
    "\n"
    "1、如果没有特殊要求，使用默认设置选项即可\n"
    "\n"
    "2、如果二维码地址比较长，生成的码比较密，推荐容错L\n"
    "\n"
    "3、本工具全自动实时生成二维码，可随时保存二维码图片";

}  // namespace

HelpWindow::HelpWindow(QIcon icon)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      icon_(std::move(icon)) {
  setObjectName(QStringLiteral("helpWindow"));
  // A window caption has no access keys: the ampersand is shown as it is.
  setWindowTitle(QString::fromUtf8(kHelpCaption));
  setFixedSize(TwipsToPixels(6090), TwipsToPixels(3525));

  QPalette window_palette = palette();
  window_palette.setColor(QPalette::Window, kHelpBackground);
  setPalette(window_palette);
  setAutoFillBackground(true);

  auto* frame = new QGroupBox(this);
  frame->setObjectName(QStringLiteral("helpFrame"));
  frame->setGeometry(TwipsRect(360, 200, 5415, 3015));

  title_line_ = new QLabel(QStringLiteral("自动获取"), frame);
  title_line_->setObjectName(QStringLiteral("helpTitle"));
  title_line_->setGeometry(TwipsRect(300, 380, 4695, 375));
  title_line_->setFont(SongTiFont(10.5));
  QPalette title_palette = title_line_->palette();
  title_palette.setColor(QPalette::WindowText, kTitleColour);
  title_line_->setPalette(title_palette);

  auto* usage = new QLabel(QString::fromUtf8(kUsageText), frame);
  usage->setObjectName(QStringLiteral("helpUsage"));
  usage->setGeometry(TwipsRect(360, 1155, 4815, 1575));
  usage->setWordWrap(true);
  usage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  QPalette usage_palette = usage->palette();
  usage_palette.setColor(QPalette::WindowText, kUsageColour);
  usage->setPalette(usage_palette);
}

void HelpWindow::showEvent(QShowEvent* event) {
  // What the window does each time it opens: the main window's icon and the title line.
  setWindowIcon(icon_);
  title_line_->setText(QString::fromUtf8(kWindowTitle.data(), kWindowTitle.size()));
  QWidget::showEvent(event);
}

}  // namespace pelorim
