// SPDX-License-Identifier: MIT
// Names each logo file given on the command line in the main window's logo box, as a user who
// types or drops it, and prints the longest time the window's event loop was held up meanwhile
// (the largest gap between the ticks of a 5 ms timer, the call that names the file included),
// how long until the logo was shown or refused, and the status line then. For measuring how the
// window stays responsive while a logo decodes; not part of the program.
//   QT_QPA_PLATFORM=offscreen logo_stall_probe FILE...

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "generation/text_encoding.h"
#include "windows/dialogs.h"
#include "windows/main_window.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  pelorim::MainWindow window(QCoreApplication::applicationDirPath(), pelorim::SystemAnsiCodePage(),
                             std::make_unique<pelorim::QtDialogs>());
  window.show();
  auto* logo_path = window.findChild<QLineEdit*>(QStringLiteral("logoPath"));
  auto* logo = window.findChild<QLabel*>(QStringLiteral("logoPreview"));
  auto* status = window.findChild<QLabel*>(QStringLiteral("statusLine"));

  qint64 longest_gap = 0;
  QElapsedTimer since_tick;
  QTimer heartbeat;
  QObject::connect(&heartbeat, &QTimer::timeout,
                   [&] { longest_gap = std::max(longest_gap, since_tick.restart()); });
  for (int i = 1; i < argc; ++i) {
    // Settle first, then start from an empty box so that each file is a change.
    logo_path->clear();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300)
      QApplication::processEvents(QEventLoop::AllEvents, 10);
    const qint64 before = logo->pixmap().cacheKey();
    const QString text_before = status->text();

    longest_gap = 0;
    since_tick.start();
    heartbeat.start(5);
    QElapsedTimer clock;
    clock.start();
    logo_path->setText(QString::fromLocal8Bit(argv[i]));
    qint64 done_after = -1;
    // Until the logo changes or the status line does, and at most 30 s.
    while (clock.elapsed() < 30000) {
      QApplication::processEvents(QEventLoop::AllEvents, 5);
      if (logo->pixmap().cacheKey() != before || status->text() != text_before) {
        done_after = clock.elapsed();
        break;
      }
    }
    // A little longer, so that the tick after the handler that showed the logo is counted.
    const qint64 end = clock.elapsed() + 200;
    while (clock.elapsed() < end)
      QApplication::processEvents(QEventLoop::AllEvents, 5);
    heartbeat.stop();
    std::printf("%s: longest event-loop gap %lld ms; shown or refused after %lld ms; %s\n", argv[i],
                static_cast<long long>(longest_gap), static_cast<long long>(done_after),
                status->text().toUtf8().constData());
  }
  return 0;
}
