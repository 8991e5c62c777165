#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace printing {

// The one helper thread of a document being made: the pages' rows are read ahead and the
// pages compressed on it while the caller lays pages out. Work is handed over a batch of
// pages at a time, so that the two threads meet once for several pages. The thread runs at
// the caller's priority, the batches in the order handed over, and starts with the first;
// the caller never waits for a batch the thread has not begun, as it does that one itself,
// and while it waits for one the thread is on, it does later ones the thread has not begun.
// Work reports its own failures in what it makes: it must not throw.
//
//   const auto ticket = worker.handOver([&] { compress(batch); });
//   …lay out the next pages…
//   worker.finish(ticket);   // done by now, or done here
class WorkerThread {
 public:
  using Ticket = std::uint64_t;

  WorkerThread() = default;
  // Waits for the batch in hand, if any; batches not begun are dropped.
  ~WorkerThread();
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // Hands work over to be run on the thread; returns its ticket.
  Ticket handOver(std::function<void()> work);

  // True when the work of the ticket is done.
  bool done(Ticket ticket);

  // Returns once the work of the ticket is done: the thread's, waited for, or done here if
  // the thread had not begun it.
  void finish(Ticket ticket);

  // Returns once the work of the ticket is done or will never be: work the thread has not
  // begun is dropped. For work whose results are no longer wanted.
  void withdraw(Ticket ticket);

 private:
  enum class State : std::uint8_t { Waiting, Running, Done };
  struct Task {
    std::function<void()> work;
    State state = State::Waiting;
  };

  Task* taskOf(Ticket ticket);  // null once done and dropped; under the lock
  void dropDone();              // under the lock
  void settle(Ticket ticket, bool run);
  // Runs (when run is set) or drops a task still waiting, on the calling thread.
  void runHere(std::unique_lock<std::mutex>& lock, Ticket ticket, bool run);
  void work();

  std::thread thread_;
  bool threadTried_ = false;  // a thread that could not be started is not asked for again
  std::mutex mutex_;
  std::condition_variable threadWake_;
  std::condition_variable callerWake_;
  std::deque<Task> tasks_;  // from the ticket firstTicket_ on
  Ticket firstTicket_ = 0;
  bool threadWaiting_ = false;
  bool callerWaiting_ = false;
  bool stopping_ = false;
};

}  // namespace printing
