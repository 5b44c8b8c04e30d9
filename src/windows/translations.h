// SPDX-License-Identifier: MIT
// Qt's own texts (dialog buttons, the colour and file dialogs) in the window's language.
#pragma once

class QCoreApplication;

namespace pelorim {

// Installs Qt's Simplified Chinese translations (Debian: qt6-translations-l10n) into app, so that
// the dialogs match the Chinese window. False when they are not installed: Qt's English stays.
bool LoadQtTranslations(QCoreApplication& app);

}  // namespace pelorim
