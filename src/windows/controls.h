// Two small controls the main window needs beyond Qt's own: a picture that reports
// clicks, and a path box that takes dropped files.
#pragma once

#include <QLabel>
#include <QLineEdit>

namespace pelorim {

// A picture stretched to its rectangle that emits clicked() on a left click.
class ClickablePicture : public QLabel {
  Q_OBJECT

 public:
  explicit ClickablePicture(QWidget* parent = nullptr);

 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

// A text box for a file path that takes dropped files: a drop puts the first dropped file's
// path into the text. Drops without file names (dragged text, for example) are refused.
class FileDropEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit FileDropEdit(QWidget* parent = nullptr);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
};

}  // namespace pelorim
