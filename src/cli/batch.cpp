#include "cli/batch.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "cli/cli_run.h"
#include "cli/cli_run_detail.h"

namespace pelorim::cli::detail {

namespace {

// The lines of a batch: split at "\n", a final "\r" of each dropped; no line after a final "\n".
std::vector<std::string_view> SplitLines(std::string_view data) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < data.size()) {
    std::size_t end = data.find('\n', start);
    if (end == data.npos) end = data.size();
    std::string_view line = data.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// What one batch line gives: what goes to standard output and error, and its status.
struct LineOutcome {
  int status = 0;
  std::string out;
  std::string err;
};

LineOutcome ProcessLine(QRCode& encoder, const Options& options, int code_page,
                        std::string_view text, long long line) {
  LineOutcome outcome;
  const std::string where = std::string(kPrefix) + "line " + std::to_string(line) + ": ";
  try {
    Rendered rendered = Render(encoder, options, code_page, text);
    if (rendered.status != 0) {
      outcome.status = rendered.status;
      outcome.err = where + rendered.message + '\n';
      return outcome;
    }
    if (options.info) outcome.err = rendered.info + '\n';
    if (options.pattern) {
      WriteFile(OutputFileName(*options.pattern, line), rendered.content);
    } else {
      outcome.out = std::move(rendered.content);
    }
  } catch (const std::bad_alloc&) {
    outcome.status = 2;
    outcome.err += where + "out of memory\n";
  } catch (const std::exception& error) {
    outcome.status = 2;
    outcome.err += where + OneLine(error.what()) + '\n';
  }
  return outcome;
}

// Lines are claimed in order by the workers and their outcomes printed in order by the calling
// thread; a worker runs at most kWindow lines ahead of the printing, so memory stays bounded.
class Batch {
 public:
  Batch(const Options& options, int code_page, std::vector<std::string_view> lines)
      : options_(options),
        code_page_(code_page),
        lines_(std::move(lines)),
        outcomes_(lines_.size()) {}

  int Run(int threads, std::ostream& out, std::ostream& err) {
    std::vector<std::jthread> workers;
    workers.reserve(static_cast<std::size_t>(threads));
    for (int i = 0; i < threads; ++i)
      workers.emplace_back([this] { Work(); });
    int status = 0;
    bool wrote_symbol = false;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      LineOutcome outcome;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return outcomes_[i].has_value() || failed_; });
        if (!outcomes_[i]) {
          stopped_ = true;
          changed_.notify_all();
          err << kPrefix << "line " << i + 1 << ": a worker thread failed; the batch stopped\n";
          return 2;
        }
        outcome = std::move(*outcomes_[i]);
        outcomes_[i].reset();
        printed_ = i + 1;
      }
      changed_.notify_all();
      status = std::max(status, outcome.status);
      err << outcome.err << std::flush;
      if (!outcome.out.empty()) {
        try {
          WriteStream(out, wrote_symbol ? "\n" + outcome.out : outcome.out);
        } catch (const std::system_error& error) {
          err << kPrefix << OneLine(error.what()) << '\n';
          Stop();
          return 2;
        }
        wrote_symbol = true;
      }
    }
    return status;
  }

 private:
  static constexpr std::size_t kWindow = 4096;

  void Stop() {
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    changed_.notify_all();
  }

  void Work() {
    try {
      WorkOnLines();
    } catch (...) {
      // ProcessLine catches what a line throws; this is the encoder's own set-up failing.
      {
        std::lock_guard lock(mutex_);
        failed_ = true;
      }
      changed_.notify_all();
    }
  }

  void WorkOnLines() {
    QRCode encoder;  // one per thread: an encoder is not shared between threads
    for (;;) {
      std::size_t index = 0;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stopped_ || next_ < printed_ + kWindow; });
        if (stopped_ || next_ >= lines_.size()) return;
        index = next_++;
      }
      LineOutcome outcome = ProcessLine(encoder, options_, code_page_, lines_[index],
                                        static_cast<long long>(index) + 1);
      {
        std::lock_guard lock(mutex_);
        outcomes_[index] = std::move(outcome);
      }
      changed_.notify_all();
    }
  }

  const Options& options_;
  const int code_page_;
  const std::vector<std::string_view> lines_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::optional<LineOutcome>> outcomes_;
  std::size_t next_ = 0;
  std::size_t printed_ = 0;
  bool stopped_ = false;
  bool failed_ = false;
};

}  // namespace

int RunBatch(const Options& options, int code_page, std::istream& in, std::ostream& out,
             std::ostream& err) {
  const std::string data =
      options.input && *options.input != "-" ? ReadFile(*options.input) : ReadStream(in);
  std::vector<std::string_view> lines = SplitLines(data);
  if (lines.empty()) return 0;
  const int wanted = options.jobs > 0 ? options.jobs : AvailableProcessors();
  const int threads =
      static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(wanted), lines.size()));
  Batch batch(options, code_page, std::move(lines));
  return batch.Run(threads, out, err);
}

}  // namespace pelorim::cli::detail
