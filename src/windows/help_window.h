// SPDX-License-Identifier: MIT
// The help window: the program's title line and a short usage text.
#pragma once

#include <QIcon>
#include <QWidget>

class QLabel;

namespace pelorim {

inline constexpr char kHelpCaption[] = "关于&帮助";

class HelpWindow : public QWidget {
  Q_OBJECT

 public:
  // A top-level window without owner; icon is the main window's.
  explicit HelpWindow(QIcon icon);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QIcon icon_;
  QLabel* title_line_;
};

}  // namespace pelorim
