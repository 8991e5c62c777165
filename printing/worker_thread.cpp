/*
 * Runs handed-over batches on one helper thread, started at the first handOver, and lets the
 * caller settle each ticket by waiting for it, by running it itself or by dropping it. Every task
 * sits in tasks_ under mutex_, its ticket being firstTicket_ plus its position. A task goes from
 * Waiting to Running on whichever thread takes its work, then to Done, and dropDone pops the Done
 * ones at the front and moves firstTicket_ on. The thread sleeps on threadWake_ while nothing
 * waits, and the caller sleeps on callerWake_ while a task it needs is Running; each sets its
 * waiting flag so the other notifies only a sleeper.
 */
#include "printing/worker_thread.h"

#include <algorithm>
#include <system_error>

namespace printing {

// With no thread started, nothing can be Running elsewhere; Waiting tasks go with the deque.
WorkerThread::~WorkerThread() {
  if (!thread_.joinable()) return;
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  threadWake_.notify_one();
  // The thread checks stopping_ only between batches, so join returns after the batch in hand is
  // complete.
  thread_.join();
}

WorkerThread::Ticket WorkerThread::handOver(std::function<void()> work) {
  // Tried only once: if creation throws, later batches stay Waiting until the caller settles them.
  if (!threadTried_) {
    threadTried_ = true;
    try {
      thread_ = std::thread([this] { this->work(); });
    } catch (const std::system_error&) {
      // No thread to be had: the caller does every batch itself, when it finishes it.
    }
  }
  bool wake = false;
  Ticket ticket = 0;
  {
    const std::lock_guard lock(mutex_);
    tasks_.push_back({std::move(work), State::Waiting});
    // With firstTicket_ 5 and two tasks already kept, the new task is third: 5 + 3 - 1 = 7.
    ticket = firstTicket_ + tasks_.size() - 1;
    wake = threadWaiting_;
  }
  // A thread that is busy looks for the next Waiting task when it returns, so it needs no wake.
  if (wake) threadWake_.notify_one();
  return ticket;
}

WorkerThread::Task* WorkerThread::taskOf(Ticket ticket) {
  if (ticket < firstTicket_) return nullptr;
  return &tasks_[ticket - firstTicket_];
}

void WorkerThread::dropDone() {
  // Only the front is popped, so a Done task behind a Running one stays and every later ticket
  // keeps its index.
  while (!tasks_.empty() && tasks_.front().state == State::Done) {
    tasks_.pop_front();
    ++firstTicket_;
  }
}

bool WorkerThread::done(Ticket ticket) {
  const std::lock_guard lock(mutex_);
  const Task* task = taskOf(ticket);
  return !task || task->state == State::Done;
}

void WorkerThread::finish(Ticket ticket) { settle(ticket, true); }

void WorkerThread::withdraw(Ticket ticket) { settle(ticket, false); }

void WorkerThread::runHere(std::unique_lock<std::mutex>& lock, Ticket ticket, bool run) {
  // The work is moved out and the task marked Running before the lock is released, so the thread
  // passes this one over.
  std::function<void()> work = std::move(taskOf(ticket)->work);
  taskOf(ticket)->state = State::Running;
  lock.unlock();
  if (run) work();
  // What the work captured is destroyed off the lock, before the task is marked Done.
  work = nullptr;
  lock.lock();
  taskOf(ticket)->state = State::Done;
  dropDone();
}

void WorkerThread::settle(Ticket ticket, bool run) {
  std::unique_lock lock(mutex_);
  const Task* task = taskOf(ticket);
  if (!task || task->state == State::Done) return;
  if (task->state == State::Waiting) {
    runHere(lock, ticket, run);
    return;
  }
  for (;;) {
    // Looked up again after each wake or each batch run here, as dropDone may have moved
    // firstTicket_.
    const Task* waited = taskOf(ticket);
    if (!waited || waited->state == State::Done) return;
    // Rather than wait for the thread, the caller takes on a later batch the thread has not
    // begun, so that neither idles while the other has work in hand.
    const auto later = std::find_if(tasks_.begin() + std::ptrdiff_t(ticket - firstTicket_),
                                    tasks_.end(),
                                    [](const Task& t) { return t.state == State::Waiting; });
    // Only finish takes on later batches; withdraw just waits for the running one.
    if (run && later != tasks_.end()) {
      runHere(lock, firstTicket_ + Ticket(later - tasks_.begin()), true);
      continue;
    }
    callerWaiting_ = true;
    // Woken by the thread after each batch it completes; any wake loops back to check the ticket
    // again.
    callerWake_.wait(lock);
    callerWaiting_ = false;
  }
}

void WorkerThread::work() {
  std::unique_lock lock(mutex_);
  std::size_t next = 0;  // of tasks_: the ones before it are not waiting
  for (;;) {
    // Batches the caller took on itself are passed over.
    next = 0;
    while (next < tasks_.size() && tasks_[next].state != State::Waiting) ++next;
    if (next == tasks_.size()) {
      // With stopping_ set the thread returns here, or below before beginning a waiting batch.
      if (stopping_) return;
      threadWaiting_ = true;
      threadWake_.wait(lock);
      threadWaiting_ = false;
      continue;
    }
    if (stopping_) return;
    // Taken now, as positions shift while the lock is released.
    const Ticket ticket = firstTicket_ + next;
    std::function<void()> work = std::move(tasks_[next].work);
    tasks_[next].state = State::Running;
    lock.unlock();
    work();
    work = nullptr;
    lock.lock();
    taskOf(ticket)->state = State::Done;
    dropDone();
    // The caller may be waiting behind any batch; it rechecks its own ticket when woken.
    if (callerWaiting_) callerWake_.notify_one();
  }
}

}  // namespace printing
