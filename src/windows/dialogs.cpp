#include "windows/dialogs.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>

namespace pelorim {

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

}  // namespace pelorim
