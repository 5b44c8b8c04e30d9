// The modal windows the main window opens: colour dialog, file-open dialog and message box.
// They sit behind this interface so that tests can answer them without a modal loop.
#pragma once

#include <QColor>
#include <QString>
#include <optional>

class QWidget;

namespace pelorim {

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // The colour the user chose, or std::nullopt for Cancel. The dialog opens on current.
  virtual std::optional<QColor> ChooseColour(QWidget* parent, QColor current,
                                             const QString& title) = 0;
  // The full path of the chosen file, or std::nullopt for Cancel. filter is in Qt's form,
  // "description(*.a *.b)".
  virtual std::optional<QString> OpenFile(QWidget* parent, const QString& title,
                                          const QString& folder, const QString& filter) = 0;
  // A message box with an OK button only, no icon, the program's name as caption.
  virtual void Message(QWidget* parent, const QString& text) = 0;
};

// Qt's own dialogs: QColorDialog, QFileDialog and QMessageBox.
class QtDialogs : public Dialogs {
 public:
  std::optional<QColor> ChooseColour(QWidget* parent, QColor current,
                                     const QString& title) override;
  std::optional<QString> OpenFile(QWidget* parent, const QString& title, const QString& folder,
                                  const QString& filter) override;
  void Message(QWidget* parent, const QString& text) override;
};

}  // namespace pelorim
