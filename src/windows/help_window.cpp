// SPDX-License-Identifier: MIT
#include "windows/help_window.h"

#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <algorithm>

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

// What the window does beyond the first three lines, in their style: the status line, the ways
// out of the window, where the save button writes, and the command-line tool.
constexpr char kMoreText[] =
    "4、窗口下方的状态栏显示版本、掩码、模块数和数据位数，并读回检查二维码能否扫描\n"
    "\n"
    "5、“文件”菜单的“另存为…”（Ctrl+Shift+S）可保存为 PNG、SVG、PDF 或 BMP，"
    "并可包含 Logo；“复制图片”（Ctrl+Shift+C）把图片放到剪贴板；也可把预览直接拖到其他程序\n"
    "\n"
    "6、程序所在的文件夹不能写入时（例如已安装的程序），“立即保存二维码”存到图片文件夹\n"
    "\n"
    "7、命令行工具 pelorim-cli 生成同样的二维码，例如：\n"
    "pelorim-cli -o 二维码.png \"https://example.com/\"";

// The section's place in the frame: one empty line below the usage text, as wide, as tall as
// its text needs.
constexpr int kMoreTop = 3000;
constexpr int kMoreWidth = 4815;
// Below the section inside the frame, and below the frame in the window, as above them.
constexpr int kFrameBottomMargin = 285;
constexpr int kWindowBottomMargin = 310;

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

  // The section the window grows by: the frame and the window take its height.
  auto* more = new QLabel(QString::fromUtf8(kMoreText), frame);
  more->setObjectName(QStringLiteral("helpMore"));
  more->setWordWrap(true);
  more->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  more->setTextInteractionFlags(Qt::TextSelectableByMouse);
  more->setPalette(usage_palette);
  const QRect place = TwipsRect(360, kMoreTop, kMoreWidth, 0);
  more->setGeometry(place.x(), place.y(), place.width(), more->heightForWidth(place.width()));
  const int frame_height = more->geometry().bottom() + 1 + TwipsToPixels(kFrameBottomMargin);
  frame->resize(frame->width(), std::max(frame->height(), frame_height));
  setFixedSize(width(), std::max(height(), frame->geometry().bottom() + 1 +
                                               TwipsToPixels(kWindowBottomMargin)));
}

void HelpWindow::showEvent(QShowEvent* event) {
  // What the window does each time it opens: the main window's icon and the title line.
  setWindowIcon(icon_);
  title_line_->setText(QString::fromUtf8(kWindowTitle.data(), kWindowTitle.size()));
  QWidget::showEvent(event);
}

}  // namespace pelorim
