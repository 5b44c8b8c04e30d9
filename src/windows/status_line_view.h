// SPDX-License-Identifier: MIT
// The status line under the save frame and the worker that reads each new symbol back off the
// user-interface thread. The text comes from the window's model (status_line.h); these only show
// it and run the read-back.
#pragma once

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
inline constexpr int kStatusLineHeight = 300;
inline constexpr int kWindowGrowthTwips = kStatusLineHeight;

// A logo as the read-back sees it: stretched to 128 x 128 as the overlay stretches it, grey
// levels, and opaque where its alpha is at least one half.
std::shared_ptr<const LogoImage> LogoImageOf(const QImage& image);

// One line of text that takes no focus, its tooltip the line's details.
class StatusLineView : public QLabel {
 public:
  explicit StatusLineView(QWidget* parent);
  void Show(const StatusLine& line);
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
