// SPDX-License-Identifier: MIT
#include "windows/dialogs.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QTreeView>
#include <algorithm>

namespace pelorim {

namespace {

// The save dialog's first width in pixels: room for the side bar and four columns.
constexpr int kSaveDialogWidth = 760;

}  // namespace

std::optional<QColor> QtDialogs::ChooseColour(QWidget* parent, QColor current,
                                              const QString& title) {
  const QColor colour = QColorDialog::getColor(current, parent, title);
  // Cancel comes back from getColor as an invalid colour, which no real choice is, black included.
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

std::unique_ptr<QFileDialog> MakeSaveDialog(QWidget* parent, const QString& title,
                                            const QString& folder, const QString& name,
                                            const QStringList& filters, int filter,
                                            bool offer_logo) {
  // The third argument may name a file: the dialog then opens in that file's folder and proposes
  // its name.
  auto dialog = std::make_unique<QFileDialog>(parent, title, QDir(folder).filePath(name));
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  // Qt's own dialog, so that the check box can sit in it.
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setNameFilters(filters);
  // An index outside the list is ignored and leaves Qt's initial choice: with three filters, 0 to
  // 2 select one, -1 and 3 do not.
  if (filter >= 0 && filter < filters.size()) dialog->selectNameFilter(filters[filter]);
  dialog->setViewMode(QFileDialog::Detail);
  if (offer_logo) {
    auto* include_logo = new QCheckBox(QString::fromUtf8(kIncludeLogoCaption), dialog.get());
    include_logo->setObjectName(QStringLiteral("includeLogo"));
    include_logo->setChecked(true);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout())) {
      // rowCount() is one past the last row, so the box gets a new row under Qt's own widgets,
      // across every column.
      grid->addWidget(include_logo, grid->rowCount(), 0, 1, grid->columnCount());
    }
  }
  // The file list: the name takes the room left by size, type and date, each as wide as its
  // widest entry and its heading; at its first size the dialog has room for all four.
  if (auto* files = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
    QHeaderView* header = files->header();
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(header->fontMetrics().horizontalAdvance(QStringLiteral("0")) * 8);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Has to follow the call without an index, which sets the mode of all columns and would undo
    // the stretch of column 0, the name.
    header->setSectionResizeMode(0, QHeaderView::Stretch);
  }
  const QSize hint = dialog->sizeHint();
  // Taken after the check box is in, so the hint counts its row. The size only grows from the
  // hint: 600 x 500 becomes 760 x 500.
  dialog->resize(std::max(hint.width(), kSaveDialogWidth), std::max(hint.height(), 460));
  return dialog;
}

std::optional<SaveChoice> QtDialogs::SaveFile(QWidget* parent, const QString& title,
                                              const QString& folder, const QString& name,
                                              const QStringList& filters, int filter,
                                              bool offer_logo) {
  // The dialog is owned both here and by its Qt parent; its destructor takes it off the parent's
  // list, so it is deleted once, after the answers below are read.
  const std::unique_ptr<QFileDialog> dialog =
      MakeSaveDialog(parent, title, folder, name, filters, filter, offer_logo);
  // The second test keeps front() below from being called on an empty list.
  if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) {
    return std::nullopt;
  }
  SaveChoice choice;
  choice.path = dialog->selectedFiles().front();
  choice.filter = static_cast<int>(filters.indexOf(dialog->selectedNameFilter()));
  // indexOf gives -1 when the selected text matches no entry of filters; the first filter stands
  // in, so callers never see a negative index.
  if (choice.filter < 0) choice.filter = 0;
  // Found by the object name MakeSaveDialog gave it; without offer_logo there is no such box and
  // the answer is false.
  const auto* include_logo = dialog->findChild<QCheckBox*>(QStringLiteral("includeLogo"));
  choice.include_logo = include_logo != nullptr && include_logo->isChecked();
  return choice;
}

}  // namespace pelorim
