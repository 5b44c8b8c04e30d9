// SPDX-License-Identifier: MIT
// The modal windows the main window opens: colour dialog, file-open dialog and message box.
// They sit behind this interface so that tests can answer them without a modal loop.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QFileDialog;
class QWidget;

namespace pelorim {

// What the save dialog returns: the chosen file, the filter it was chosen under (an index into
// the filters given) and whether the "包含 Logo" box was ticked.
struct SaveChoice {
  QString path;
  int filter = 0;
  bool include_logo = false;
};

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
  // A save dialog opening in folder with name proposed, filters[filter] chosen; with offer_logo
  // it carries the check box "包含 Logo" (ticked at first). std::nullopt for Cancel.
  virtual std::optional<SaveChoice> SaveFile(QWidget* parent, const QString& title,
                                             const QString& folder, const QString& name,
                                             const QStringList& filters, int filter,
                                             bool offer_logo) {
    (void)parent, (void)title, (void)folder, (void)name, (void)filters, (void)filter,
        (void)offer_logo;
    return std::nullopt;
  }
};

// Qt's own dialogs: QColorDialog, QFileDialog and QMessageBox.
class QtDialogs : public Dialogs {
 public:
  std::optional<QColor> ChooseColour(QWidget* parent, QColor current,
                                     const QString& title) override;
  std::optional<QString> OpenFile(QWidget* parent, const QString& title, const QString& folder,
                                  const QString& filter) override;
  void Message(QWidget* parent, const QString& text) override;
  std::optional<SaveChoice> SaveFile(QWidget* parent, const QString& title, const QString& folder,
                                     const QString& name, const QStringList& filters, int filter,
                                     bool offer_logo) override;
};

// The save dialog QtDialogs shows, before it is shown: Qt's own dialog (so that the check box can
// sit in it), large enough at its first size that no column of the file list is cut, its own
// texts in Chinese whatever the locale's language.
std::unique_ptr<QFileDialog> MakeSaveDialog(QWidget* parent, const QString& title,
                                            const QString& folder, const QString& name,
                                            const QStringList& filters, int filter,
                                            bool offer_logo);

// The check box of the save dialog.
inline constexpr char kIncludeLogoCaption[] = "包含 Logo";

}  // namespace pelorim
