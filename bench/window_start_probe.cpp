// SPDX-License-Identifier: MIT
// Opens the main window as the program does and prints, in milliseconds from the start of main,
// when the preview with the first symbol has been painted; then ends. For measuring start-up
// with a whole-process timer; not part of the program.

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <cstdio>
#include <memory>

#include "generation/text_encoding.h"
#include "windows/dialogs.h"
#include "windows/main_window.h"

namespace {

class FirstPaint : public QObject {
 public:
  explicit FirstPaint(const QElapsedTimer& clock) : clock_(clock) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !done_) {
      const auto* preview = static_cast<QLabel*>(watched);
      if (!preview->pixmap().isNull()) {
        done_ = true;
        std::printf("first symbol painted after %lld ms\n",
                    static_cast<long long>(clock_.elapsed()));
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                                  Qt::QueuedConnection);
      }
    }
    return false;
  }

 private:
  const QElapsedTimer& clock_;
  bool done_ = false;
};

}  // namespace

int main(int argc, char* argv[]) {
  QElapsedTimer clock;
  clock.start();
  QApplication app(argc, argv);
  pelorim::MainWindow window(QCoreApplication::applicationDirPath(), pelorim::SystemAnsiCodePage(),
                             std::make_unique<pelorim::QtDialogs>());
  FirstPaint first_paint(clock);
  window.findChild<QLabel*>(QStringLiteral("preview"))->installEventFilter(&first_paint);
  window.show();
  return QApplication::exec();
}
