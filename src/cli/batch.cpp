// SPDX-License-Identifier: MIT
#include "cli/batch.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "cli/cli_run.h"
#include "cli/cli_run_detail.h"
#include "cli/idle_workers.h"
#include "generation/text_encoding.h"
#include "render/atomic_file.h"

namespace pelorim::cli::detail {

namespace {

using namespace std::chrono_literals;

// The lines of the input one at a time: split at "\n", a final "\r" of each dropped, no line after
// a final "\n". A line longer than longest bytes keeps its first longest + 1 bytes and the rest is
// skipped, so that one endless line never fills the memory.
class LineReader {
 public:
  LineReader(Input& input, std::size_t longest) : input_(input), longest_(longest) {}

  // The next line into line; false at the end of the input.
  bool Next(std::string& line) {
    line.clear();
    bool any = false;
    for (;;) {
      if (start_ == end_) {
        if (ended_) break;
        end_ = input_.Read(buffer_.data(), buffer_.size());
        start_ = 0;
        if (end_ == 0) {
          ended_ = true;
          break;
        }
      }
      any = true;
      const char* begin = buffer_.data() + start_;
      const char* stop = std::find(begin, static_cast<const char*>(buffer_.data() + end_), '\n');
      const std::size_t length = static_cast<std::size_t>(stop - begin);
      if (line.size() <= longest_) line.append(begin, std::min(length, longest_ + 1 - line.size()));
      start_ += length;
      if (start_ < end_) {
        ++start_;  // the "\n"
        break;
      }
    }
    if (!line.empty() && line.size() <= longest_ && line.back() == '\r') line.pop_back();
    return any;
  }

  // True when Next can give its answer from what is buffered, without reading (and so without
  // waiting for the input).
  bool LineBuffered() const {
    if (ended_) return true;
    const char* begin = buffer_.data() + start_;
    return std::find(begin, static_cast<const char*>(buffer_.data() + end_), '\n') !=
           buffer_.data() + end_;
  }

 private:
  Input& input_;
  const std::size_t longest_;
  std::array<char, 65536> buffer_;
  std::size_t start_ = 0;
  std::size_t end_ = 0;
  bool ended_ = false;
};

// What one batch line gives: its status, what goes to standard output and error, and its file
// written beside its name but not yet in place.
struct LineOutcome {
  int status = 0;
  std::string out;
  std::string err;
  std::optional<PendingFile> file;
};

// The number a line of the input is named by: from --first-line on.
long long NumberOf(const Options& options, long long line) {
  return line + options.first_line - 1;
}

LineOutcome ProcessLine(QRCode& encoder, const Options& options, int code_page,
                        std::string_view text, long long input_line) {
  LineOutcome outcome;
  const long long line = NumberOf(options, input_line);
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
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(rendered.content.data());
      outcome.file = WriteTemporary(OutputFileName(*options.pattern, line),
                                    std::span(bytes, rendered.content.size()));
    } else {
      outcome.out = std::move(rendered.content);
    }
    outcome.err += ReadBackMessages(rendered.read_back, where);
    outcome.status = ReadBackStatus(rendered.read_back);
  } catch (const std::bad_alloc&) {
    outcome.status = 2;
    outcome.err += where + "out of memory\n";
  } catch (const std::exception& error) {
    outcome.status = 2;
    outcome.err += where + OneLine(error.what()) + '\n';
  }
  return outcome;
}

// Files written and waiting to be put in place together, so that their flushes to disk are shared.
class FileGroup {
 public:
  static constexpr std::size_t kSize = 128;

  bool Full() const { return files_.size() >= kSize; }
  bool Empty() const { return files_.empty(); }

  void Add(PendingFile file, long long line) {
    files_.push_back(std::move(file));
    lines_.push_back(line);
  }

  // Puts the files in place; reports each that cannot be and returns 2 if one could not, else 0.
  int PutInPlace(std::ostream& err) {
    pelorim::PutInPlace(files_);
    int status = 0;
    for (std::size_t i = 0; i < files_.size(); ++i) {
      if (!files_[i].error()) continue;
      status = 2;
      const std::system_error error(files_[i].error(), "cannot write " + files_[i].path().string());
      err << kPrefix << "line " << lines_[i] << ": " << OneLine(error.what()) << '\n';
    }
    files_.clear();  // removes the temporary files of those not put in place
    lines_.clear();
    return status;
  }

 private:
  std::vector<PendingFile> files_;
  std::vector<long long> lines_;
};

// The calling thread reads the lines into a ring of slots and worker threads make the symbols.
// The worker that finishes the next line to report reports it and every finished line after it,
// in the order of the lines, and puts their files in place. A line is read only when a slot is
// free, so memory is bounded by the ring whatever the input's length.
//
// Lines are handed over in chunks, so that light symbols (a few microseconds each) do not queue
// on the mutex: the reader fills up to kReadChunk slots before it takes the lock once to hand
// them all over, and a worker claims as many lines as make about kClaimTime of work by the recent
// cost of a line (one at a time for heavy symbols, so that the threads share even a short batch;
// up to kClaimChunk for light ones) and marks them done together. The reader hands over what it
// has before it could wait for the input, so a slow producer's lines are not held back. For each
// chunk handed over the reader wakes as many idle workers as would claim it, up to the threads
// asked for (or starts new ones while fewer run and none is idle); a reader that found the ring
// full is woken once it is half empty again.
//
// The ring's invariants. Line n (from 1) lives in slot (n - 1) mod the ring's size, and
//   reported_ <= taken_ <= read_ <= reported_ + ring size
// (the reader keeps to a smaller window, Window(), for heavy lines),
// each of the three only growing, each changed only with mutex_ held:
//   - read_ grows by the reader alone, when it hands over the lines it has put into slots;
//   - taken_ grows by a worker alone, when it claims the lines taken_ + 1 .. taken_ + k;
//   - reported_ grows by the one worker reporting (reporting_ set), line by line, each only once
//     its slot is done.
// Who may touch a slot, by the line it holds:
//   - line > read_ (the slot free, its previous line reported): the reader alone, without the
//     lock; it fills slots up to reported_ + Window() as it last saw both (never past the ring);
//   - taken_ < line <= read_: no one (handed over, not yet claimed);
//   - reported_ < line <= taken_, not done: the worker that claimed it alone, without the lock
//     (it reads the text and writes the outcome);
//   - done: the reporter, with the lock held, which moves the outcome out and clears done before
//     it moves reported_ past the line.
// So every hand-over of a slot passes through the lock, and none touches another's slot.
class Batch {
 public:
  Batch(const Options& options, int code_page, int threads, std::ostream& out, std::ostream& err)
      : options_(options),
        code_page_(code_page),
        out_(out),
        err_(err),
        most_workers_(static_cast<std::size_t>(threads)),
        heavy_window_(std::clamp<long long>(16 * static_cast<long long>(threads), 256, 4096)),
        slots_(std::clamp<std::size_t>(64 * static_cast<std::size_t>(threads), 256, 4096)) {}

  int Run(Input& input) {
    std::optional<std::string> read_failure;
    try {
      Read(input);
    } catch (const std::exception& error) {
      read_failure = error.what();
    }
    std::unique_lock lock(mutex_);
    input_ended_ = true;
    idle_.WakeAll();
    finished_.wait(lock,
                   [&] { return stopped_ || failed_ || (reported_ == read_ && !reporting_); });
    const bool worker_failed = failed_ && !stopped_;
    stopped_ = true;
    idle_.WakeAll();
    lock.unlock();
    for (std::jthread& worker : workers_)
      worker.join();
    // Every worker has ended: what is left is this thread's.
    if (worker_failed) {
      err_ << kPrefix << "line " << NumberOf(options_, reported_ + 1)
           << ": a worker thread failed; the batch stopped\n";
      status_ = 2;
    }
    Flush();  // the files of the lines reported, whole, even when the batch stopped early
    if (read_failure) {
      err_ << kPrefix << OneLine(*read_failure) << '\n';
      status_ = 2;
    }
    return status_;
  }

 private:
  struct Slot {
    std::string text;
    bool done = false;
    LineOutcome outcome;
  };

  Slot& SlotOf(long long line) {
    return slots_[static_cast<std::size_t>(line - 1) % slots_.size()];
  }
  // With the lock held: how many lines may be read and not yet reported. Light lines may fill
  // the whole ring (64 lines a thread), so that a reporter held up for a moment does not stall
  // the workers; heavy ones (each a file being written, as a rule) 16 lines a thread, so that no
  // more temporary files are in flight than that.
  long long Window() const {
    return ClaimSize() > 1 ? static_cast<long long>(slots_.size()) : heavy_window_;
  }

  static constexpr long long kReadChunk = 64;
  static constexpr long long kClaimChunk = 16;
  static constexpr std::chrono::nanoseconds kClaimTime = 50us;

  // By the reader: fills free slots (room of them known free) and hands them over in chunks.
  void Read(Input& input) {
    LineReader lines(input, LongestFittingText(code_page_));
    std::string text;
    long long filled = 0;  // lines in slots after read_, not yet handed over
    long long room = 0;    // free slots after those
    for (;;) {
      if (room == 0 || (filled > 0 && (filled >= kReadChunk || !lines.LineBuffered()))) {
        if (!HandOver(filled, room, true)) return;
      }
      bool more = false;
      try {
        more = lines.Next(text);
      } catch (...) {
        HandOver(filled, room, false);  // the lines read before the failure are made
        throw;
      }
      if (!more) break;
      // read_ is written by this thread alone, so it is read here without the lock.
      Slot& slot = SlotOf(read_ + filled + 1);
      std::swap(slot.text, text);
      slot.done = false;
      ++filled;
      --room;
    }
    HandOver(filled, room, false);
  }

  // By the reader: hands the filled slots over to the workers and, when wait_for_room, waits
  // until the ring has free slots; sets room to their number. False when the batch has stopped.
  bool HandOver(long long& filled, long long& room, bool wait_for_room) {
    std::unique_lock lock(mutex_);
    if (filled > 0) {
      read_ += filled;
      Wake(filled);
      filled = 0;
    }
    if (wait_for_room && read_ - reported_ >= Window()) {
      reader_waiting_ = true;
      room_.wait(lock, [&] { return stopped_ || failed_ || read_ - reported_ <= Window() / 2; });
      reader_waiting_ = false;
    }
    room = std::max(Window() - (read_ - reported_), 0LL);
    return !stopped_ && !failed_;
  }

  // With the lock held: lines are waiting for workers; wakes as many as would claim them all.
  void Wake(long long lines) {
    const long long wanted =
        std::min((lines + ClaimSize() - 1) / ClaimSize(), static_cast<long long>(most_workers_));
    for (long long woken = 0; woken < wanted; ++woken) {
      if (idle_.WakeOne()) continue;
      if (workers_.size() >= most_workers_) return;  // every worker busy: they take them next
      try {
        workers_.emplace_back([this] { Work(); });
      } catch (const std::system_error&) {
        // No more threads to be had: the running ones do the work.
        if (workers_.empty()) {
          failed_ = true;
          finished_.notify_one();
        }
        most_workers_ = workers_.size();
        return;
      }
    }
  }

  // With the lock held: how many lines a worker claims at once, enough for about kClaimTime of
  // work by the lines' recent cost: one line at a time for heavy symbols, so that the threads
  // share even a short batch, up to kClaimChunk for light ones.
  long long ClaimSize() const {
    const long long lines = kClaimTime / std::max<std::chrono::nanoseconds>(line_time_, 1ns);
    return std::clamp<long long>(lines, 1, kClaimChunk);
  }

  void Work() {
    try {
      QRCode encoder;  // one per thread: an encoder is not shared between threads
      std::unique_lock lock(mutex_);
      for (;;) {
        idle_.WaitUntil(lock, [&] { return stopped_ || taken_ < read_ || input_ended_; });
        if (stopped_ || taken_ == read_) return;
        const long long first = taken_ + 1;
        taken_ += std::min(ClaimSize(), read_ - taken_);
        const long long last = taken_;
        lock.unlock();
        const auto start = std::chrono::steady_clock::now();
        // The slots are this worker's alone until they are marked done.
        for (long long line = first; line <= last; ++line) {
          Slot& slot = SlotOf(line);
          slot.outcome = ProcessLine(encoder, options_, code_page_, slot.text, line);
        }
        const auto each = (std::chrono::steady_clock::now() - start) / (last - first + 1);
        lock.lock();
        line_time_ = (3 * line_time_ + each) / 4;
        for (long long line = first; line <= last; ++line)
          SlotOf(line).done = true;
        if (first == reported_ + 1 && !reporting_) Report(lock);
      }
    } catch (...) {
      // ProcessLine catches what a line throws; this is the encoder's own set-up failing.
      {
        std::lock_guard lock(mutex_);
        failed_ = true;
      }
      finished_.notify_one();
      room_.notify_one();
    }
  }

  // With the lock held, by one worker at a time: reports the finished lines from the next one on.
  void Report(std::unique_lock<std::mutex>& lock) {
    reporting_ = true;
    std::vector<std::pair<long long, LineOutcome>> outcomes;
    for (;;) {
      if (!stopped_ && reported_ < read_ && SlotOf(reported_ + 1).done) {
        outcomes.clear();
        while (reported_ < read_ && SlotOf(reported_ + 1).done) {
          Slot& slot = SlotOf(reported_ + 1);
          slot.done = false;
          outcomes.emplace_back(++reported_, std::move(slot.outcome));
          slot.outcome = {};
        }
        if (reader_waiting_ && read_ - reported_ <= Window() / 2) room_.notify_one();
        lock.unlock();
        const bool written = Write(outcomes);
        lock.lock();
        if (!written) {
          stopped_ = true;
          room_.notify_one();
          idle_.WakeAll();
        }
        continue;
      }
      // Caught up with the reader: the input is what keeps the next line, so the files written
      // so far are put in place now rather than when the group is full.
      if (!stopped_ && reported_ == read_ && !input_ended_ && !group_.Empty()) {
        lock.unlock();
        Flush();
        lock.lock();
        continue;
      }
      break;
    }
    reporting_ = false;
    if (stopped_ || (input_ended_ && reported_ == read_)) finished_.notify_one();
  }

  // Without the lock, by the one thread reporting: false when standard output or standard error
  // failed (a closed pipe, a full disk), which ends the batch: what it would say could not be
  // read. A failed standard error cannot say so itself; the status does.
  bool Write(std::vector<std::pair<long long, LineOutcome>>& outcomes) {
    for (auto& [line, outcome] : outcomes) {
      status_ = WorseStatus(status_, outcome.status);
      if (!outcome.err.empty()) {
        err_ << outcome.err << std::flush;
        if (!err_) {
          status_ = 2;
          return false;
        }
      }
      if (outcome.file) {
        group_.Add(std::move(*outcome.file), NumberOf(options_, line));
        if (group_.Full()) status_ = WorseStatus(status_, group_.PutInPlace(err_));
      }
      if (!outcome.out.empty()) {
        try {
          if (wrote_symbol_) WriteStream(out_, "\n", false);
          WriteStream(out_, outcome.out, false);
        } catch (const std::system_error& error) {
          err_ << kPrefix << OneLine(error.what()) << '\n';
          status_ = 2;
          return false;
        }
        wrote_symbol_ = true;
      }
    }
    try {
      if (wrote_symbol_) FlushStream(out_);
    } catch (const std::system_error& error) {
      err_ << kPrefix << OneLine(error.what()) << '\n';
      status_ = 2;
      return false;
    }
    return true;
  }

  // Puts the files written so far in place.
  void Flush() {
    if (!group_.Empty()) status_ = WorseStatus(status_, group_.PutInPlace(err_));
  }

  const Options& options_;
  const int code_page_;
  std::ostream& out_;
  std::ostream& err_;
  std::size_t most_workers_;
  const long long heavy_window_;
  std::vector<Slot> slots_;
  std::vector<std::jthread> workers_;  // started by the reader, joined when the input is done

  // Used only by the one thread reporting (reporting_), or by the reader after the workers end.
  FileGroup group_;
  int status_ = 0;
  bool wrote_symbol_ = false;

  std::mutex mutex_;
  IdleWorkers idle_;                  // workers waiting for a line
  std::condition_variable room_;      // the reader waits for free slots
  std::condition_variable finished_;  // the reader waits for the last report
  long long read_ = 0;                // lines handed over to the workers
  long long taken_ = 0;               // lines claimed by workers
  long long reported_ = 0;            // lines reported, their slots free again
  // What a line has cost its worker lately (a running mean), heavy until measured.
  std::chrono::nanoseconds line_time_ = kClaimTime;
  bool reader_waiting_ = false;
  bool reporting_ = false;
  bool input_ended_ = false;
  bool stopped_ = false;
  bool failed_ = false;
};

}  // namespace

int RunBatch(const Options& options, int code_page, std::istream& in, std::ostream& out,
             std::ostream& err) {
  Input input = BatchInput(options, in);
  const int threads = options.jobs > 0 ? options.jobs : AvailableProcessors();
  Batch batch(options, code_page, threads, out, err);
  return batch.Run(input);
}

}  // namespace pelorim::cli::detail
