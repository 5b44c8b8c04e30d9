// SPDX-License-Identifier: MIT
// The batch's queue of idle workers, driven step by step: every step waits for a state the
// workers reach under the lock (no sleep, no time limit), so each run checks the same thing.
#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

#include "cli/idle_workers.h"

namespace pelorim::cli::detail {
namespace {

// Workers that, like the batch's, take a line when there is one and otherwise wait for one.
class Pool {
 public:
  explicit Pool(int workers) {
    for (int i = 0; i < workers; ++i)
      threads_.emplace_back([this] { Work(); });
  }
  ~Pool() {
    {
      std::lock_guard lock(mutex_);
      quit_ = true;
      idle_.WakeAll();
    }
    for (std::thread& thread : threads_)
      thread.join();
  }

  // Waits (yielding, without a time limit) until condition() holds under the lock, then runs
  // then() with the lock still held.
  template <class Condition, class Then>
  void When(Condition condition, Then then) {
    for (;;) {
      {
        std::lock_guard lock(mutex_);
        if (condition()) {
          then();
          return;
        }
      }
      std::this_thread::yield();
    }
  }

  IdleWorkers idle_;
  int lines_ = 0;  // lines waiting for a worker
  int looks_ = 0;  // times a worker looked for a line, found none and waited
  int taken_ = 0;  // lines the workers took

 private:
  void Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      idle_.WaitUntil(lock, [this] {
        if (quit_ || lines_ > 0) return true;
        ++looks_;  // counted under the same lock as the wait that follows
        return false;
      });
      if (quit_) return;
      --lines_;
      ++taken_;
    }
  }

  std::mutex mutex_;
  bool quit_ = false;
  std::vector<std::thread> threads_;
};

TEST(IdleWorkers, AWorkerWokenForALineAnotherTookIsIdleAgain) {
  Pool pool(2);
  // Both workers have looked once, found nothing and wait.
  pool.When([&] { return pool.looks_ == 2; }, [&] { EXPECT_EQ(pool.idle_.Waiting(), 2u); });
  // A line comes and one worker is woken for it, but before it runs the line is taken by someone
  // else (here, this thread, as a worker that was busy and came back first would).
  pool.When([] { return true; },
            [&] {
              pool.lines_ = 1;
              EXPECT_TRUE(pool.idle_.WakeOne());
              pool.lines_ = 0;
            });
  // The woken worker finds nothing, waits again and is counted again.
  pool.When([&] { return pool.looks_ == 3; }, [&] { EXPECT_EQ(pool.idle_.Waiting(), 2u); });
  // So every later line still wakes a worker, however often this happened (each round once the
  // worker woken in the one before waits again).
  int wakes = 0;
  for (int round = 0; round < 8; ++round) {
    pool.When([&] { return pool.looks_ >= 3 + wakes; },
              [&] {
                pool.lines_ = 1;
                const bool woke = pool.idle_.WakeOne();
                EXPECT_TRUE(woke) << "round " << round << " found no idle worker";
                wakes += woke ? 1 : 0;
                pool.lines_ = 0;
              });
  }
  pool.When([&] { return pool.looks_ >= 3 + wakes; }, [&] { EXPECT_EQ(pool.idle_.Waiting(), 2u); });
  wakes = 0;
  for (int line = 1; line <= 2; ++line) {
    pool.When([] { return true; },
              [&] {
                ++pool.lines_;
                const bool woke = pool.idle_.WakeOne();
                EXPECT_TRUE(woke) << "line " << line << " found no idle worker";
                wakes += woke ? 1 : 0;
              });
  }
  pool.When([&] { return pool.taken_ >= wakes; }, [&] { EXPECT_EQ(pool.taken_, 2); });
}

TEST(IdleWorkers, EachLineWakesADifferentWorker) {
  constexpr int kWorkers = 6;
  Pool pool(kWorkers);
  pool.When([&] { return pool.looks_ == kWorkers; }, [] {});
  // Lines come faster than the woken workers run: each wakes one more, none is lost.
  pool.When([] { return true; },
            [&] {
              for (int line = 0; line < kWorkers; ++line) {
                ++pool.lines_;
                EXPECT_TRUE(pool.idle_.WakeOne());
              }
              EXPECT_EQ(pool.idle_.Waiting(), 0u);
              EXPECT_FALSE(pool.idle_.WakeOne());
            });
  // Each woken worker looks once more when the lines are gone, whether it took one, two or none
  // (one that runs first may take another's line): then all wait again, each counted.
  pool.When([&] { return pool.taken_ == kWorkers && pool.looks_ == 2 * kWorkers; },
            [&] { EXPECT_EQ(pool.idle_.Waiting(), static_cast<std::size_t>(kWorkers)); });
}

}  // namespace
}  // namespace pelorim::cli::detail
