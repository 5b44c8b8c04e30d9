// SPDX-License-Identifier: MIT
// What assistive technology hears for each control of the main window: a name that says what the
// control is (not the frame it lies in, not its current value), and a description where the
// control has more to say.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "windows/controls.h"
#include "windows/main_window.h"

namespace pelorim {

void MainWindow::NameControls() {
  struct Name {
    QWidget* control;
    const char* name;
    const char* description;  // empty: the tooltip, as Qt gives it
  };
  const Name names[] = {
      {text_input_, "文本", "要生成二维码的文本，例如网址"},
      {option_lists_[static_cast<int>(OptionList::kVersion)], "版本", ""},
      {option_lists_[static_cast<int>(OptionList::kLevel)], "纠错等级", ""},
      {option_lists_[static_cast<int>(OptionList::kMask)], "掩码", ""},
      {option_lists_[static_cast<int>(OptionList::kEncoding)], "编码", ""},
      {size_list_, "保存分辨率", "保存的图片的像素大小"},
      {background_list_, "背景色", "二维码的背景色"},
      {foreground_picker_, "前景色", "打开颜色对话框，选择二维码的前景色"},
      {logo_path_, "Logo 文件", ""},
      {choose_logo_, "选择 Logo 图片", "打开文件对话框，选择 Logo 图片"},
      {save_, "立即保存二维码", "按所选分辨率把二维码保存为 BMP 文件（不含 Logo）"},
      {help_button_, "使用帮助", "打开使用说明窗口"},
      {preview_frame_, "二维码预览", ""},
      {preview_, "二维码图片", ""},
      {logo_preview_, "Logo 图片", ""},
  };
  for (const Name& entry : names) {
    entry.control->setAccessibleName(QString::fromUtf8(entry.name));
    if (*entry.description != '\0') {
      entry.control->setAccessibleDescription(QString::fromUtf8(entry.description));
    }
  }
}

void MainWindow::DescribePreview() {
  // The preview says what the status line says: what was made and whether it scans.
  const std::string summary = model_.status_line().text;
  preview_frame_->setAccessibleDescription(
      QString::fromUtf8(summary.data(), static_cast<qsizetype>(summary.size())));
}

}  // namespace pelorim
