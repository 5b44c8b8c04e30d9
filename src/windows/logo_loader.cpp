// SPDX-License-Identifier: MIT
#include "windows/logo_loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <optional>
#include <utility>

#include "windows/logo_decoding.h"

namespace pelorim {

namespace {

// The longest answer of a decoder: the most pixels at eight bytes each (the widest format the
// reader makes), a colour table, texts and a colour profile.
constexpr qint64 kLogoAnswerLimitBytes = 2 * kLogoFileLimitBytes + (1 << 20);

LogoLoader::Result Refused(LogoRefusal::Reason reason, QSize size = {}) {
  LogoLoader::Result result;
  result.kind = LogoLoader::Result::Kind::kRefused;
  result.refusal.reason = reason;
  result.refusal.width = size.width();
  result.refusal.height = size.height();
  return result;
}

// A process that is stopped: no more signals from it, killed, and reaped once the event loop
// deletes it.
void Discard(std::unique_ptr<QProcess> process) {
  if (!process) return;
  QObject::disconnect(process.get(), nullptr, nullptr, nullptr);
  if (process->state() != QProcess::NotRunning) {
    process->kill();
    process->waitForFinished(1000);
  }
  process.release()->deleteLater();
}

}  // namespace

LogoLoader::LogoLoader(QString decoder, Done done)
    : decoder_(std::move(decoder)), done_(std::move(done)) {
  deadline_.setSingleShot(true);
  deadline_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&deadline_, &QTimer::timeout, [this] { TimedOut(); });
}

LogoLoader::~LogoLoader() {
  Stop();
}

QString LogoLoader::DecoderBesideProgram() {
  return QDir::cleanPath(QCoreApplication::applicationDirPath() +
                         QStringLiteral("/" PELORIM_DECODER_FROM_BINDIR "/pelorim-decode-logo"));
}

bool LogoLoader::Load(const QString& path) {
  const QFileInfo file(path);
  if (!file.isFile()) return false;
  Stop();
  if (file.size() > kLogoFileLimitBytes || !QFileInfo(decoder_).isExecutable()) {
    decided_ = Refused(file.size() > kLogoFileLimitBytes ? LogoRefusal::Reason::kFileTooLarge
                                                         : LogoRefusal::Reason::kNoDecoder);
    deadline_.start(0);
    return true;
  }
  process_ = std::make_unique<QProcess>();
  answer_.clear();
  QProcess* process = process_.get();
  process->setProgram(decoder_);
  const QByteArray suffix = LogoSuffixOf(path);
  if (!suffix.isEmpty()) process->setArguments({QString::fromLatin1(suffix)});
  // The decoder reads the file itself, as its standard input: the window reads none of it.
  process->setStandardInputFile(path);
  process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QObject::connect(process, &QProcess::finished, [this] { Finished(); });
  // The answer is taken as it comes, in small pieces, and never beyond what a logo may hold.
  QObject::connect(process, &QProcess::readyReadStandardOutput, [this] {
    answer_ += process_->readAllStandardOutput();
    if (answer_.size() > kLogoAnswerLimitBytes) {
      Stop();
      done_(Refused(LogoRefusal::Reason::kDecoderFailed));
    }
  });
  QObject::connect(process, &QProcess::errorOccurred, [this](QProcess::ProcessError error) {
    // A file that cannot be opened (gone since it was named) fails the start as well.
    if (error != QProcess::FailedToStart) return;
    deadline_.stop();
    Discard(std::move(process_));
    done_(Result{});
  });
  deadline_.start(kLogoDecodeTimeLimitMs);
  process->start(QIODevice::ReadOnly);
  return true;
}

void LogoLoader::Stop() {
  deadline_.stop();
  answer_ = QByteArray();
  decided_.reset();
  Discard(std::move(process_));
}

void LogoLoader::TimedOut() {
  std::optional<Result> result = std::move(decided_);
  if (!result && process_) result = Refused(LogoRefusal::Reason::kTooSlow);
  Stop();
  if (result) done_(std::move(*result));
}

void LogoLoader::Finished() {
  deadline_.stop();
  const bool crashed = process_->exitStatus() != QProcess::NormalExit;
  answer_ += process_->readAllStandardOutput();
  Discard(std::move(process_));
  const std::optional<LogoDecoding> decoding = crashed ? std::nullopt : ParseLogoDecoding(answer_);
  answer_ = QByteArray();
  if (!decoding) {
    done_(Refused(LogoRefusal::Reason::kDecoderFailed));
    return;
  }
  switch (decoding->outcome) {
    case LogoDecoding::Outcome::kLoaded: {
      Result result;
      result.kind = Result::Kind::kLoaded;
      result.image = decoding->image;
      done_(std::move(result));
      return;
    }
    case LogoDecoding::Outcome::kNotLoadable:
      done_(Result{});
      return;
    case LogoDecoding::Outcome::kFileTooLarge:
      done_(Refused(LogoRefusal::Reason::kFileTooLarge));
      return;
    case LogoDecoding::Outcome::kTooManyPixels:
      done_(Refused(LogoRefusal::Reason::kTooManyPixels, decoding->size));
      return;
  }
}

}  // namespace pelorim
