// SPDX-License-Identifier: MIT
#include "windows/controls.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>
#include <QUrl>

namespace pelorim {

namespace {

// The first local file among the dropped URLs, or an empty string.
QString FirstDroppedFile(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return {};
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) return url.toLocalFile();
  }
  return {};
}

}  // namespace

ClickablePicture::ClickablePicture(QWidget* parent) : QLabel(parent) {}

void ClickablePicture::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    emit clicked();
  }
  QLabel::mouseReleaseEvent(event);
}

CaptionFrame::CaptionFrame(const QString& caption, QWidget* parent) : QGroupBox(caption, parent) {}

int CaptionFrame::TopLineY() const {
  return fontMetrics().height() / 2;
}

void CaptionFrame::paintEvent(QPaintEvent*) {
  // The etched line: grey, and white one pixel right and below; visible on any dark or light
  // background.
  static const QColor kShadow(0x80, 0x80, 0x80);
  static const QColor kHighlight(0xFF, 0xFF, 0xFF);
  constexpr int kCaptionLeft = 6;  // pixels from the left edge to the caption's gap
  QPainter painter(this);
  const int top = TopLineY();
  const QRect outer(0, top, width() - 1, height() - top - 1);
  painter.setPen(kHighlight);
  painter.drawRect(outer.adjusted(1, 1, 0, 0));
  painter.setPen(kShadow);
  painter.drawRect(outer.adjusted(0, 0, -1, -1));
  if (title().isEmpty()) return;
  // The caption, on the window's background where it breaks the top line.
  const QFontMetrics metrics = fontMetrics();
  const QRect caption(kCaptionLeft, 0, metrics.horizontalAdvance(title()), metrics.height());
  painter.fillRect(caption, palette().color(backgroundRole()));
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(caption, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title());
}

int ScrollingListStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                  QStyleHintReturn* returned) const {
  if (hint == QStyle::SH_ComboBox_Popup) return 0;
  return QProxyStyle::styleHint(hint, option, widget, returned);
}

ScrollingListStyle* ScrollingListStyle::Instance() {
  // Owned by the application, so that it outlives every window and their lists.
  static ScrollingListStyle* style = [] {
    auto* made = new ScrollingListStyle;
    made->setParent(QCoreApplication::instance());
    return made;
  }();
  return style;
}

FileDropEdit::FileDropEdit(QWidget* parent) : QLineEdit(parent) {
  setAcceptDrops(true);
}

void FileDropEdit::SetHint(const QString& hint) {
  hint_ = hint;
}

void FileDropEdit::mouseReleaseEvent(QMouseEvent* event) {
  QLineEdit::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && !hint_.isEmpty() && text() == hint_ &&
      !hasSelectedText()) {
    selectAll();
  }
}

void FileDropEdit::dragEnterEvent(QDragEnterEvent* event) {
  if (FirstDroppedFile(event->mimeData()).isEmpty()) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
}

void FileDropEdit::dragMoveEvent(QDragMoveEvent* event) {
  if (FirstDroppedFile(event->mimeData()).isEmpty()) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
}

void FileDropEdit::dropEvent(QDropEvent* event) {
  const QString path = FirstDroppedFile(event->mimeData());
  if (path.isEmpty()) {
    event->ignore();
    return;
  }
  setText(path);
  event->acceptProposedAction();
}

}  // namespace pelorim
