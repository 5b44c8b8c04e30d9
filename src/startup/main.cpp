// The entry point of pelorim: opens the main window and runs until its windows are closed.
// The colour and file dialogs come with Qt, so there is nothing to install before the window.

#include <QApplication>
#include <QByteArray>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "generation/text_encoding.h"
#include "windows/dialogs.h"
#include "windows/main_window.h"

namespace {

// While the application object connects to the display, Qt's messages are held back. When no
// display can be opened Qt ends the process with a fatal message (and an abort); instead we print
// one line that says what is wrong and exit with status 1. A message handler is a plain function,
// so what it holds has to live outside main: this one record, used only during that time.
struct StartupMessages {
  std::vector<std::pair<QtMsgType, QString>> held;
  QString display_reason;  // the first complaint of a platform plugin, e.g. "could not connect"
};

StartupMessages& Held() {
  static StartupMessages messages;
  return messages;
}

void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  StartupMessages& messages = Held();
  const bool from_platform =
      context.category != nullptr && QByteArray(context.category).startsWith("qt.qpa");
  if (from_platform && messages.display_reason.isEmpty()) messages.display_reason = text;
  if (type == QtFatalMsg) {
    std::string line = "pelorim: cannot open a display";
    if (!messages.display_reason.isEmpty()) {
      line += " (" + messages.display_reason.simplified().toStdString() + ")";
    }
    line += "; set DISPLAY or WAYLAND_DISPLAY to a running display server\n";
    std::fputs(line.c_str(), stderr);
    std::_Exit(EXIT_FAILURE);
  }
  messages.held.emplace_back(type, text);
}

}  // namespace

int main(int argc, char* argv[]) {
  // Said first, before anything the toolkit prints: an override that cannot be used.
  const pelorim::AnsiCodePageChoice ansi = pelorim::ChooseAnsiCodePage();
  if (!ansi.warning.empty()) std::fprintf(stderr, "pelorim: %s\n", ansi.warning.c_str());
  QCoreApplication::setApplicationName(QStringLiteral("Pelorim"));
  QCoreApplication::setApplicationVersion(QStringLiteral("2.2"));
  QGuiApplication::setDesktopFileName(QStringLiteral("io.github.pelorim.Pelorim"));

  const QtMessageHandler previous = qInstallMessageHandler(HoldMessage);
  QApplication app(argc, argv);
  qInstallMessageHandler(previous);
  // The display is open: whatever Qt said on the way is passed on as usual.
  for (const auto& [type, text] : Held().held) {
    const QByteArray bytes = text.toLocal8Bit();
    switch (type) {
      case QtDebugMsg:
        qDebug("%s", bytes.constData());
        break;
      case QtInfoMsg:
        qInfo("%s", bytes.constData());
        break;
      default:
        qWarning("%s", bytes.constData());
        break;
    }
  }
  Held().held.clear();

  pelorim::MainWindow window(QCoreApplication::applicationDirPath(), ansi.code_page,
                             std::make_unique<pelorim::ToolkitDialogs>());
  QApplication::setWindowIcon(window.windowIcon());
  window.show();
  return QApplication::exec();
}
