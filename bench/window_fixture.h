// SPDX-License-Identifier: MIT
// The main window, offscreen, set up for the window benchmarks: picture size 512 x 512 and the
// load defaults otherwise (automatic version, level H, automatic mask, UTF-8). Changing the text
// runs the whole regeneration the way a keystroke does: the text box's change signal, the
// model's generation routine (conversion, Encode, the saved picture) and the preview's pixmap.
#pragma once

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QString>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_inputs.h"
#include "generation/text_encoding.h"
#include "support/no_dialogs.h"
#include "windows/main_window.h"

namespace pelorim::bench {

class WindowFixture {
 public:
  // QApplication needs argc and argv that outlive it.
  WindowFixture() : app_(argc_, argv_) {
    window_ = std::make_unique<MainWindow>(QStringLiteral("/tmp"), kCodePageUtf8,
                                           std::make_unique<test_support::NoDialogs>());
    window_->show();
    QApplication::processEvents();
    text_input_ = window_->findChild<QLineEdit*>(QStringLiteral("textInput"));
    auto* size_list = window_->findChild<QComboBox*>(QStringLiteral("sizeList"));
    if (text_input_ == nullptr || size_list == nullptr) {
      throw std::runtime_error("the window has no textInput or sizeList");
    }
    const int index = size_list->findText(QStringLiteral("512x512"));
    if (index < 0) throw std::runtime_error("no 512x512 size");
    size_list->setCurrentIndex(index);
    emit size_list->activated(index);
    QApplication::processEvents();
  }

  // Two texts that automatic choice at level H puts into version 40 (they differ in their last
  // character, so that alternating between them changes the text every time).
  std::vector<QString> Version40Texts() {
    QRCode encoder;
    const std::vector<std::uint8_t> bytes = FillingInput(encoder, 40, kLevelH);
    QString text = QString::fromLatin1(reinterpret_cast<const char*>(bytes.data()),
                                       static_cast<qsizetype>(bytes.size()));
    QString other = text;
    other[other.size() - 1] = other[other.size() - 1] == u'a' ? u'b' : u'a';
    return {text, other};
  }

  // The longest text the text box accepts, twice (differing in the last character): web address
  // characters (one byte each in UTF-8) or Chinese characters (three bytes each).
  std::vector<QString> LongestTexts(bool chinese) {
    const int length = text_input_->maxLength();
    QString text;
    if (chinese) {
      const QString pattern = QStringLiteral("二维码生成器请输入转换的文本支持中文");
      while (text.size() < length)
        text += pattern;
    } else {
      text = QString::fromStdString(UrlLikeText(static_cast<std::size_t>(length)));
    }
    text.truncate(length);
    QString other = text;
    other[other.size() - 1] = u'x';
    return {text, other};
  }

  // One regeneration, as typing the last character does.
  void SetText(const QString& text) { text_input_->setText(text); }

  // Pastes text over the whole content through the clipboard, as Ctrl+A, Ctrl+V does.
  void Paste(const QString& text) {
    QApplication::clipboard()->setText(text);
    text_input_->selectAll();
    text_input_->paste();
  }

  // One regeneration through an option list: the mask list's item at position (1 is mask 0).
  void SelectMask(int position) {
    auto* mask_list = window_->findChild<QComboBox*>(QStringLiteral("maskList"));
    if (mask_list == nullptr) throw std::runtime_error("the window has no maskList");
    mask_list->setCurrentIndex(position);
    emit mask_list->activated(position);
  }

  // Shows a 512 x 512 logo of a photograph's kind of content (a colour gradient, which PNG does
  // not squeeze to nothing) from a file in /tmp.
  void SetLargeLogo() {
    QImage logo(512, 512, QImage::Format_RGB32);
    for (int y = 0; y < 512; ++y) {
      for (int x = 0; x < 512; ++x)
        logo.setPixel(x, y, qRgb(x / 2, y / 2, (x * y) & 0xFF));
    }
    const QString path = QStringLiteral("/tmp/pelorim-bench-logo.png");
    if (!logo.save(path, "PNG")) throw std::runtime_error("cannot write the logo file");
    auto* logo_path = window_->findChild<QLineEdit*>(QStringLiteral("logoPath"));
    if (logo_path == nullptr) throw std::runtime_error("the window has no logoPath");
    logo_path->setText(path);
  }

  MainWindow& Window() { return *window_; }
  QLineEdit& TextInput() { return *text_input_; }
  const MainWindowModel& Model() const { return window_->model(); }

 private:
  int argc_ = 1;
  char program_[8] = "bench";
  char* argv_[2] = {program_, nullptr};
  QApplication app_;
  std::unique_ptr<MainWindow> window_;
  QLineEdit* text_input_ = nullptr;
};

}  // namespace pelorim::bench
