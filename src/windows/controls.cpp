#include "windows/controls.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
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

FileDropEdit::FileDropEdit(QWidget* parent) : QLineEdit(parent) {
  setAcceptDrops(true);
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
