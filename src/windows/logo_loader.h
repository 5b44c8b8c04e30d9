// SPDX-License-Identifier: MIT
// Loads logo files off the user-interface thread: each in the decoder program
// (pelorim-decode-logo), a process of its own with the file as its standard input, stopped when
// it takes longer than kLogoDecodeTimeLimitMs. One load runs at a time; a new one stops it.
#pragma once

#include <QImage>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "windows/main_window_model.h"

class QProcess;

namespace pelorim {

class LogoLoader {
 public:
  struct Result {
    enum class Kind : std::uint8_t {
      kLoaded,       // image holds the logo, as the image reader made it
      kNotLoadable,  // no picture, or a file cut short: nothing to say, the logo stays
      kRefused,      // a picture, refused for refusal's reason
    };
    Kind kind = Kind::kNotLoadable;
    QImage image;
    LogoRefusal refusal;
  };
  // done is called on the user-interface thread, from its event loop, with the result of each
  // load that is not stopped.
  using Done = std::function<void(Result result)>;
  LogoLoader(QString decoder, Done done);
  ~LogoLoader();
  LogoLoader(const LogoLoader&) = delete;
  LogoLoader& operator=(const LogoLoader&) = delete;

  // Starts loading path and returns true, stopping the load still running; false, leaving any
  // running load alone, when path names no file (a path still being typed).
  bool Load(const QString& path);
  // Stops the running load, if any; its result never comes.
  void Stop();
  bool Busy() const { return process_ != nullptr || decided_.has_value(); }

  // The installed decoder program, at a fixed place relative to the running program.
  static QString DecoderBesideProgram();

 private:
  void Finished();
  void TimedOut();

  QString decoder_;
  Done done_;
  std::unique_ptr<QProcess> process_;
  QByteArray answer_;              // what the decoder wrote so far, taken as it comes
  std::optional<Result> decided_;  // a result known without the decoder, handed out at deadline_
  QTimer deadline_;                // when the decoder is stopped, or at once for decided_
};

}  // namespace pelorim
