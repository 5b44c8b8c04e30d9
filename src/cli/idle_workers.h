// SPDX-License-Identifier: MIT
// The workers of a pool that wait for work, each woken on its own. A worker that finds nothing to
// do joins the queue and waits until a waker takes it off; so the queue holds exactly the workers
// that wait and have not been woken, whatever each finds when it wakes: one woken for work that
// another took meanwhile finds nothing, joins again and is counted again.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

namespace pelorim::cli::detail {

// Every member is called with the mutex that guards the work held.
class IdleWorkers {
 public:
  // By a worker: returns once ready() holds, checked now and after each wake-up; while it does
  // not, the worker waits in the queue.
  template <class Ready>
  void WaitUntil(std::unique_lock<std::mutex>& lock, Ready ready) {
    while (!ready()) {
      Waiter self;
      queue_.push_back(&self);
      self.woken.wait(lock, [&self] { return self.taken_off; });
    }
  }

  // Wakes the worker that joined the queue last (its caches are the warmest); false when the
  // queue is empty.
  bool WakeOne() {
    if (queue_.empty()) return false;
    Waiter* waiter = queue_.back();
    queue_.pop_back();
    waiter->taken_off = true;
    waiter->woken.notify_one();
    return true;
  }

  // Wakes every waiting worker.
  void WakeAll() {
    while (WakeOne()) {
    }
  }

  // The workers waiting and not yet woken.
  std::size_t Waiting() const { return queue_.size(); }

 private:
  // On the waiting worker's stack: it leaves WaitUntil only after a waker has taken it off the
  // queue and notified it, both under the lock, so the waker never touches a waiter that is gone.
  struct Waiter {
    std::condition_variable woken;
    bool taken_off = false;
  };
  std::vector<Waiter*> queue_;
};

}  // namespace pelorim::cli::detail
