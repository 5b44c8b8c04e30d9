// SPDX-License-Identifier: MIT
// The few choices the window keeps between runs, in the user's configuration folder
// ($XDG_CONFIG_HOME/pelorim/pelorim.conf, else ~/.config/pelorim/pelorim.conf): the folder and
// format Save As used last and the folder the logo dialog used last. Read and written on each
// use, so that a file another run changed meanwhile is taken as it is now.
#pragma once

#include <QString>
#include <optional>

namespace pelorim {

class WindowSettings {
 public:
  // The settings file, as the user's configuration folder is now.
  static QString FilePath();

  std::optional<QString> SaveAsFolder() const;
  // The suffix of the format Save As wrote last ("png", "svg", ...), std::nullopt before any.
  std::optional<QString> SaveAsFormat() const;
  void RememberSaveAs(const QString& folder, const QString& suffix);

  std::optional<QString> LogoFolder() const;
  void RememberLogoFolder(const QString& folder);
};

}  // namespace pelorim
