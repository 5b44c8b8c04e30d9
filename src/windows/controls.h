// SPDX-License-Identifier: MIT
// Two small controls the main window needs beyond Qt's own: a picture that reports
// clicks, and a path box that takes dropped files.
#pragma once

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>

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

// A frame drawn as the classic Windows frame looks: an etched line (a grey line with a white one
// beside it) around the whole rectangle, and the caption on the top line, which is broken behind
// it. The line runs along the very edges, so it never crosses the controls inside; Qt's own group
// box sets its line below the caption, where it ran under controls placed near the top.
class CaptionFrame : public QGroupBox {
  Q_OBJECT

 public:
  explicit CaptionFrame(const QString& caption, QWidget* parent = nullptr);

  // Where the top line runs, in the frame's coordinates: half the caption's height down.
  int TopLineY() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// Makes a combo box's list open as a drop-down of at most maxVisibleItems() entries with a
// scroll bar, in every style: some styles (Fusion among them) otherwise open the whole list as
// a pop-up menu, 41 entries of the version list at once. One instance serves every list.
class ScrollingListStyle : public QProxyStyle {
  Q_OBJECT

 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returned) const override;
  // The one instance, owned by the application.
  static ScrollingListStyle* Instance();
};

// A text box for a file path that takes dropped files: a drop puts the first dropped file's
// path into the text. Drops without file names (dragged text, for example) are refused.
class FileDropEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit FileDropEdit(QWidget* parent = nullptr);

  // The hint shown until a path is given: while the box shows it, a click selects it all, so
  // that typing replaces it.
  void SetHint(const QString& hint);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  QString hint_;
};

// The preview's frame: a sunken panel that takes the focus with the Tab key and then shows it
// as a ring in the margin between its border and the picture, so that the ring never covers the
// symbol. picture_margin is the gap in pixels between the inside of the border and the picture.
class PreviewFrame : public QFrame {
  Q_OBJECT

 public:
  explicit PreviewFrame(int picture_margin, QWidget* parent = nullptr);

  // The ring, in the frame's coordinates: kFocusRingWidth pixels wide, inside the border and
  // at least kFocusRingGap pixels clear of the picture.
  QRect FocusRing() const;
  static constexpr int kFocusRingWidth = 2;
  static constexpr int kFocusRingGap = 3;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  int picture_margin_;
};

// Gives the window's own controls their accessible roles: a ClickablePicture is a button that
// can be pressed, a PreviewFrame a graphic. Installed once per program; later calls do nothing.
void InstallAccessibleControls();

}  // namespace pelorim
