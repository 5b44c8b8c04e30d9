// SPDX-License-Identifier: MIT
#include "windows/controls.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>
#include <QUrl>
#include <algorithm>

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

PreviewFrame::PreviewFrame(int picture_margin, QWidget* parent)
    : QFrame(parent), picture_margin_(picture_margin) {}

QRect PreviewFrame::FocusRing() const {
  // Centred in the margin between the border and the picture.
  const int inset = frameWidth() + std::max(0, (picture_margin_ - kFocusRingWidth) / 2);
  return rect().adjusted(inset, inset, -inset, -inset);
}

void PreviewFrame::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  if (!hasFocus()) return;
  // Yellow on the navy panel; the pen runs inside the ring's rectangle.
  static const QColor kRingColour(0xFF, 0xFF, 0x00);
  QPainter painter(this);
  const QRect ring = FocusRing();
  for (int i = 0; i < kFocusRingWidth; ++i) {
    painter.setPen(kRingColour);
    painter.drawRect(ring.adjusted(i, i, -i - 1, -i - 1));
  }
}

void PreviewFrame::focusInEvent(QFocusEvent* event) {
  QFrame::focusInEvent(event);
  update();
}

void PreviewFrame::focusOutEvent(QFocusEvent* event) {
  QFrame::focusOutEvent(event);
  update();
}

namespace {

// A picture that is clicked to choose something: a push button to assistive technology, whose
// press action clicks it.
class AccessibleClickablePicture : public QAccessibleWidget {
 public:
  explicit AccessibleClickablePicture(ClickablePicture* picture)
      : QAccessibleWidget(picture, QAccessible::Button) {}
  QStringList actionNames() const override {
    return QStringList{pressAction()} + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& action) override {
    if (action == pressAction()) {
      emit static_cast<ClickablePicture*>(widget())->clicked();
      return;
    }
    QAccessibleWidget::doAction(action);
  }
};

// A list named after what it chooses. Qt's own interface of a combo box gives its current value
// as its name on Linux (expecting a label to name it through a relation), so that two lists both
// showing "自动" sound alike. Here a list is named by its accessible name (else by the label whose
// buddy it is), its value is its current item, and its one child is the list of choices.
class AccessibleNamedList : public QAccessibleWidget {
 public:
  explicit AccessibleNamedList(QComboBox* list) : QAccessibleWidget(list, QAccessible::ComboBox) {}

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Value) return List()->currentText();
    return QAccessibleWidget::text(kind);
  }
  int childCount() const override { return 1; }
  QAccessibleInterface* child(int index) const override {
    return index == 0 ? QAccessible::queryAccessibleInterface(List()->view()) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child != nullptr && child->object() == List()->view() ? 0 : -1;
  }
  QStringList actionNames() const override {
    return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& action) override {
    if (action == showMenuAction() || action == pressAction()) {
      List()->showPopup();
      return;
    }
    QAccessibleWidget::doAction(action);
  }

 private:
  QComboBox* List() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* AccessibleControl(const QString& class_name, QObject* object) {
  if (class_name == QLatin1String("QComboBox")) {
    return new AccessibleNamedList(static_cast<QComboBox*>(object));
  }
  if (class_name == QLatin1String(ClickablePicture::staticMetaObject.className())) {
    return new AccessibleClickablePicture(static_cast<ClickablePicture*>(object));
  }
  if (class_name == QLatin1String(PreviewFrame::staticMetaObject.className())) {
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Graphic);
  }
  return nullptr;
}

}  // namespace

void InstallAccessibleControls() {
  static const bool installed = [] {
    QAccessible::installFactory(AccessibleControl);
    return true;
  }();
  (void)installed;
}

}  // namespace pelorim
