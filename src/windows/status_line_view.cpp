// SPDX-License-Identifier: MIT
#include "windows/status_line_view.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <utility>

#include "windows/controls.h"
#include "windows/fonts.h"
#include "windows/geometry.h"
#include "windows/main_window.h"
#include "windows/main_window_model.h"

namespace pelorim {

namespace {

// Shows the status line and reads new symbols back on Qt's thread pool. ShowStatus gives the
// model's waiting job to an idle VerdictRunner; when it is done, Finished calls the callback set
// in BuildStatusLine, which hands the verdict to the model and calls ShowStatus again, so the next
// job starts there. BuildStatusLine must therefore run before ShowStatus, which uses the label and
// the runner it creates. CheckWrittenFile stands apart: it loads a saved file on the calling
// thread and returns the model's answer as text.
QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

std::shared_ptr<const LogoImage> LogoImageOf(const QImage& image) {
  constexpr int kSide = 128;
  // ARGB32 lets the loop read each row as QRgb, with colours not premultiplied by alpha.
  const QImage scaled = image.scaled(kSide, kSide, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                            .convertToFormat(QImage::Format_ARGB32);
  auto logo = std::make_shared<LogoImage>();
  logo->width = scaled.width();
  logo->height = scaled.height();
  logo->grey.reserve(static_cast<std::size_t>(logo->width) * logo->height);
  logo->opaque.reserve(logo->grey.capacity());
  for (int y = 0; y < scaled.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(scaled.constScanLine(y));
    for (int x = 0; x < scaled.width(); ++x) {
      logo->grey.push_back(static_cast<std::uint8_t>(qGray(line[x])));
      logo->opaque.push_back(qAlpha(line[x]) >= 128 ? 1 : 0);
    }
  }
  return logo;
}

QColor SeverityColour(Severity severity) {
  switch (severity) {
    case Severity::kNone:
      break;
    case Severity::kOk:
      return kStatusOkColour;
    case Severity::kWarning:
      return kStatusWarningColour;
    case Severity::kError:
      return kStatusErrorColour;
  }
  return kStatusNeutralColour;
}

StatusLineView::StatusLineView(QWidget* parent) : QLabel(parent) {
  setObjectName(QStringLiteral("statusLine"));
  setFocusPolicy(Qt::NoFocus);
  setTextInteractionFlags(Qt::NoTextInteraction);
  setFont(SongTiFont(9));
  setWordWrap(true);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Show(StatusLine{});
}

bool StatusLineView::Fits(const QString& text) const {
  const QRect room = contentsRect();
  // The height of 65536 leaves the wrapped text room to grow, so its true height is compared with
  // the room. The answer depends on the label's present size, so the geometry must be set before
  // Show.
  return fontMetrics()
             .boundingRect(QRect(0, 0, room.width(), 1 << 16), Qt::TextWordWrap, text)
             .height() <= room.height();
}

void StatusLineView::Show(const StatusLine& line) {
  setText(
      FromUtf8(FittedText(line, [&](const std::string& text) { return Fits(FromUtf8(text)); })));
  setToolTip(FromUtf8(line.tooltip));
  QPalette colours = palette();
  colours.setColor(QPalette::WindowText, SeverityColour(line.severity));
  setPalette(colours);
}

VerdictRunner::VerdictRunner(Done done) : done_(std::move(done)) {
  QObject::connect(&watcher_, &QFutureWatcher<Verdict>::finished, [this] { Finished(); });
}

VerdictRunner::~VerdictRunner() {
  // The running job keeps its own data; it finishes on the pool and its result is dropped.
  watcher_.disconnect();
}

// A job handed over while another runs is dropped, not queued, so callers ask Busy() first; a null
// job means nothing to do.
void VerdictRunner::Submit(std::shared_ptr<const VerdictJob> job) {
  if (running_ || !job) return;
  running_ = std::move(job);
  // The lambda holds its own shared pointer, so the job survives the runner's destruction.
  watcher_.setFuture(QtConcurrent::run([job = running_] { return RunVerdictJob(*job); }));
}

void VerdictRunner::Finished() {
  const int ticket = running_ ? running_->ticket : 0;
  Verdict verdict = watcher_.future().result();
  // Must come before done_: the callback asks Busy(), and with running_ still set the next job
  // would not be submitted.
  running_.reset();
  done_(ticket, std::move(verdict));
}

void MainWindow::BuildStatusLine() {
  // Grows the window from its present height, so a second call would grow it again.
  setFixedSize(width(), height() + TwipsToPixels(kWindowGrowthTwips));
  status_line_ = new StatusLineView(this);
  status_line_->setGeometry(TwipsRect(260, kStatusLineTop, 6915, kStatusLineHeight));
  verdicts_ = std::make_unique<VerdictRunner>([this](int ticket, Verdict verdict) {
    model_.AcceptVerdict(ticket, std::move(verdict));
    ShowStatus();
  });
  SetWrittenFileCheck(
      [this](const QString& path, bool with_logo) { return CheckWrittenFile(path, with_logo); });
  logo_pause_ = new QTimer(this);
  logo_pause_->setSingleShot(true);
  logo_pause_->setInterval(kLogoTypingPauseMs);
  connect(logo_pause_, &QTimer::timeout, this, &MainWindow::OnLogoPathPaused);
}

void MainWindow::OnLogoPathPaused() {
  const QString path = logo_path_->text();
  // Only a path that names nothing is refused here; an empty box or a load still running is left
  // alone.
  if (path.isEmpty() || logo_loader_->Busy() || QFileInfo::exists(path)) return;
  model_.RefuseLogo({LogoRefusal::Reason::kMissing});
  ShowStatus();
}

QString MainWindow::CheckWrittenFile(const QString& path, bool with_logo) const {
  WrittenFile file;
  file.with_logo = with_logo;
  const std::optional<ExportFormat> format = FormatOfSuffix(path);
  // An empty format equals neither, so a file whose suffix is not recognised is tried as a
  // picture.
  if (format == ExportFormat::kSvg || format == ExportFormat::kPdf) {
    file.kind = WrittenFile::Kind::kVector;
  } else {
    // A file that does not load stays empty: the model then cannot confirm it.
    const QImage image = QImage(path).convertToFormat(QImage::Format_RGB888);
    if (!image.isNull()) {
      file.width = image.width();
      file.height = image.height();
      const auto row = static_cast<std::size_t>(3 * image.width());
      file.rgb.resize(row * static_cast<std::size_t>(image.height()));
      for (int y = 0; y < image.height(); ++y) {
        // Rows of a QImage are padded to a multiple of 4 bytes, so they are copied one by one
        // without the padding: at width 5, 15 bytes out of 16.
        std::copy_n(image.constScanLine(y), row,
                    file.rgb.begin() + static_cast<std::ptrdiff_t>(row) * y);
      }
    }
  }
  return FromUtf8(model_.CheckWrittenFile(file));
}

void MainWindow::ShowStatus() {
  if (!verdicts_->Busy()) verdicts_->Submit(model_.TakeVerdictJob());
  status_line_->Show(model_.status_line());
  DescribePreview();
}

}  // namespace pelorim
