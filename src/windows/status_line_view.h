// SPDX-License-Identifier: MIT
// The status line under the save frame and the worker that reads each new symbol back off the
// user-interface thread. The text comes from the window's model (status_line.h); these only show
// it and run the read-back.
#pragma once

#include <QColor>
#include <QFutureWatcher>
#include <QImage>
#include <QLabel>
#include <functional>
#include <memory>

#include "verdict/verdict.h"
#include "windows/status_line.h"

namespace pelorim {

// Where the line lies, in twips: below the save frame, as wide as it. The window grows by it.
inline constexpr int kStatusLineTop = 5160;
// Two rows of text: the summary and the verdict's mark take most of one.
inline constexpr int kStatusLineHeight = 540;
inline constexpr int kWindowGrowthTwips = kStatusLineHeight;

// The status line: its text wraps over its two rows.
// The line's colours on the window's dark blue (0x000040), each at least 4.5:1 against it: while
// the read-back runs, cyan as the labels; green ✓, amber ⚠, red ✗.
inline const QColor kStatusNeutralColour{0x00, 0xFF, 0xFF};
inline const QColor kStatusOkColour{0x50, 0xE0, 0x50};
inline const QColor kStatusWarningColour{0xFF, 0xC0, 0x20};
inline const QColor kStatusErrorColour{0xFF, 0x60, 0x60};
// How long typing in the logo box must pause before a path that names no file is reported.
inline constexpr int kLogoTypingPauseMs = 1000;

// The colour of a severity.
QColor SeverityColour(Severity severity);

// A logo as the read-back sees it: stretched to 128 x 128 as the overlay stretches it, grey
// levels, and opaque where its alpha is at least one half.
std::shared_ptr<const LogoImage> LogoImageOf(const QImage& image);

// One line of text that takes no focus, its tooltip the line's details.
class StatusLineView : public QLabel {
 public:
  explicit StatusLineView(QWidget* parent);
  void Show(const StatusLine& line);
  // Whether text fits the line's rows, wrapped as the line wraps it.
  bool Fits(const QString& text) const;
};

// Runs one read-back job at a time on Qt's thread pool; done is called on the user-interface
// thread with the job's ticket and verdict. The window submits only when it is not busy, and
// takes the model's latest job when one finishes, so the jobs of a burst of typing never queue
// up: memory stays bounded however fast the text changes.
class VerdictRunner {
 public:
  using Done = std::function<void(int ticket, Verdict verdict)>;
  explicit VerdictRunner(Done done);
  ~VerdictRunner();
  VerdictRunner(const VerdictRunner&) = delete;
  VerdictRunner& operator=(const VerdictRunner&) = delete;

  void Submit(std::shared_ptr<const VerdictJob> job);
  bool Busy() const { return running_ != nullptr; }

 private:
  void Finished();

  Done done_;
  QFutureWatcher<Verdict> watcher_;
  std::shared_ptr<const VerdictJob> running_;
};

}  // namespace pelorim
