// SPDX-License-Identifier: MIT
#include "windows/dialogs.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QMessageBox>

namespace pelorim {

// Runs modal Qt dialogs and turns the user's answers into plain values, with std::nullopt for
// Cancel. The static Qt calls report a cancel as an invalid colour or an empty path, which is
// translated here, while the save dialog is built by hand to make room for an extra check box. No
// state is kept between calls, so they can come in any order.
std::optional<QColor> QtDialogs::ChooseColour(QWidget* parent, QColor current,
                                              const QString& title) {
  const QColor colour = QColorDialog::getColor(current, parent, title);
  if (!colour.isValid()) return std::nullopt;
  return colour;
}

std::optional<QString> QtDialogs::OpenFile(QWidget* parent, const QString& title,
                                           const QString& folder, const QString& filter) {
  const QString path = QFileDialog::getOpenFileName(parent, title, folder, filter);
  if (path.isEmpty()) return std::nullopt;
  return path;
}

void QtDialogs::Message(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Pelorim"), text, QMessageBox::Ok, parent);
  box.exec();
}

std::optional<SaveChoice> QtDialogs::SaveFile(QWidget* parent, const QString& title,
                                              const QString& folder, const QString& name,
                                              const QStringList& filters, bool offer_logo) {
  QFileDialog dialog(parent, title, QDir(folder).filePath(name));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters(filters);
  // Qt's own dialog, so that the check box can sit in it.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  QCheckBox* include_logo = nullptr;
  if (offer_logo) {
    include_logo = new QCheckBox(QString::fromUtf8(kIncludeLogoCaption), &dialog);
    include_logo->setChecked(true);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
      // rowCount() is one past the last row, so the box gets a new row below Qt's own controls,
      // across all columns.
      grid->addWidget(include_logo, grid->rowCount(), 0, 1, grid->columnCount());
    }
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  SaveChoice choice;
  choice.path = dialog.selectedFiles().front();
  choice.filter = static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
  // indexOf gives -1 when the selected filter's text matches no entry; the choice then falls back
  // to the first filter.
  if (choice.filter < 0) choice.filter = 0;
  // The dialog owns the box and destroys it on return, so its state is copied out here; without
  // offer_logo the pointer is null and the result false.
  choice.include_logo = include_logo != nullptr && include_logo->isChecked();
  return choice;
}

}  // namespace pelorim
