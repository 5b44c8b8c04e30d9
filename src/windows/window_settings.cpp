// SPDX-License-Identifier: MIT
#include "windows/window_settings.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace pelorim {

namespace {

// Remembers the last Save As folder and format and the last logo folder in an INI file. Each call
// opens its own QSettings on FilePath(), so the methods share only the file and the keys below,
// which must match between the writing and reading sides.
constexpr char kSaveAsFolderKey[] = "SaveAs/folder";
constexpr char kSaveAsFormatKey[] = "SaveAs/format";
constexpr char kLogoFolderKey[] = "Logo/folder";

std::optional<QString> Read(const char* key) {
  const QSettings settings(WindowSettings::FilePath(), QSettings::IniFormat);
  const QString value = settings.value(QString::fromLatin1(key)).toString();
  // A key that is missing reads as an empty string, so storing an empty folder has the same effect
  // as having stored none.
  if (value.isEmpty()) return std::nullopt;
  return value;
}

}  // namespace

QString WindowSettings::FilePath() {
  // Named here rather than by QSettings' own search, which takes the configuration folder once
  // per process.
  return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
      .filePath(QStringLiteral("pelorim/pelorim.conf"));
}

std::optional<QString> WindowSettings::SaveAsFolder() const {
  return Read(kSaveAsFolderKey);
}

std::optional<QString> WindowSettings::SaveAsFormat() const {
  return Read(kSaveAsFormatKey);
}

void WindowSettings::RememberSaveAs(const QString& folder, const QString& suffix) {
  // The destructor writes the values out at the end of the scope; a failure to write is not
  // reported.
  QSettings settings(FilePath(), QSettings::IniFormat);
  settings.setValue(QString::fromLatin1(kSaveAsFolderKey), folder);
  settings.setValue(QString::fromLatin1(kSaveAsFormatKey), suffix);
}

std::optional<QString> WindowSettings::LogoFolder() const {
  return Read(kLogoFolderKey);
}

void WindowSettings::RememberLogoFolder(const QString& folder) {
  QSettings settings(FilePath(), QSettings::IniFormat);
  settings.setValue(QString::fromLatin1(kLogoFolderKey), folder);
}

}  // namespace pelorim
