// SPDX-License-Identifier: MIT
// The entry point of pelorim: opens the main window and runs until its windows are closed.
// The colour and file dialogs come with Qt, so there is nothing to install before the window.

#include <QApplication>
#include <QByteArray>
#include <QCommandLineParser>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "generation/text_encoding.h"
#include "version.h"
#include "windows/dialogs.h"
#include "windows/main_window.h"
#include "windows/translations.h"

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

// --help and --version are answered without a display: when either is asked for, a core
// application (which opens no display) parses the command line, prints, and the process ends with
// status 0 (1 when standard output cannot take the text). Every other start goes on to the
// window, Qt's own options (-platform, -style, ...) included.
std::optional<int> AnswerInformationOptions(int argc, char* argv[]) {
  bool asked = false;
  for (int i = 1; i < argc; ++i) {
    for (const char* name : {"-h", "--help", "-help", "-v", "--version", "-version"}) {
      if (std::strcmp(argv[i], name) == 0) asked = true;
    }
  }
  if (!asked) return std::nullopt;
  QCoreApplication core(argc, argv);
  QCommandLineParser parser;
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  parser.setApplicationDescription(QStringLiteral(
      "Opens the Pelorim QR Code generator window: the symbol is rebuilt on every change of\n"
      "the text or of an option. The save button writes a BMP file of the chosen size into\n"
      "the program's folder, or into the user's pictures folder when the program is installed\n"
      "(a folder the user cannot write). The menus offer Save As (PNG, SVG, PDF or BMP, with\n"
      "the logo if asked), copying the picture, the logo, the colours and the help; the\n"
      "preview can be dragged out. A status line says whether the symbol reads back.\n"
      "Save As and the logo dialog remember their folders in\n"
      "$XDG_CONFIG_HOME/pelorim/pelorim.conf (~/.config/pelorim/pelorim.conf).\n"
      "\n"
      "Environment: PELORIM_ANSI_CODEPAGE names the code page of the \"ANSI\" encoding\n"
      "(a number or a name such as gbk); QT_QPA_PLATFORM chooses the display platform\n"
      "(offscreen for a run without a display). Without a display the program prints one\n"
      "line and exits with status 1. For QR Codes in scripts, see pelorim-cli --help."));
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral("Print this help and exit."));
  const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                   QStringLiteral("Print the version and exit."));
  parser.addOption(help);
  parser.addOption(version);
  parser.parse(QCoreApplication::arguments());  // Qt's own options are not errors here
  const QString text = parser.isSet(version) ? QCoreApplication::applicationName() + u' ' +
                                                   QCoreApplication::applicationVersion() + u'\n'
                                             : parser.helpText();
  const bool written =
      std::fputs(text.toLocal8Bit().constData(), stdout) >= 0 && std::fflush(stdout) == 0;
  return written ? EXIT_SUCCESS : EXIT_FAILURE;
}

}  // namespace

int main(int argc, char* argv[]) {
  // Said first, before anything the toolkit prints: an override that cannot be used.
  const pelorim::AnsiCodePageChoice ansi = pelorim::ChooseAnsiCodePage();
  if (!ansi.warning.empty()) std::fprintf(stderr, "pelorim: %s\n", ansi.warning.c_str());
  QCoreApplication::setApplicationName(QStringLiteral("Pelorim"));
  QCoreApplication::setApplicationVersion(QStringLiteral(PELORIM_VERSION));
  if (const std::optional<int> answered = AnswerInformationOptions(argc, argv)) return *answered;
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
  pelorim::LoadQtTranslations(app);

  pelorim::MainWindow window(QCoreApplication::applicationDirPath(), ansi.code_page,
                             std::make_unique<pelorim::QtDialogs>());
  QApplication::setWindowIcon(window.windowIcon());
  window.show();
  return QApplication::exec();
}
