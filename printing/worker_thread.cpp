#include "printing/worker_thread.h"

#include <system_error>

namespace printing {

WorkerThread::~WorkerThread() {
  if (!thread_.joinable()) return;
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  threadWake_.notify_one();
  thread_.join();
}

WorkerThread::Ticket WorkerThread::handOver(std::function<void()> work) {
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
    ticket = firstTicket_ + tasks_.size() - 1;
    wake = threadWaiting_;
  }
  if (wake) threadWake_.notify_one();
  return ticket;
}

WorkerThread::Task* WorkerThread::taskOf(Ticket ticket) {
  if (ticket < firstTicket_) return nullptr;
  return &tasks_[ticket - firstTicket_];
}

void WorkerThread::dropDone() {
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

void WorkerThread::settle(Ticket ticket, bool runHere) {
  std::unique_lock lock(mutex_);
  Task* task = taskOf(ticket);
  if (!task || task->state == State::Done) return;
  if (task->state == State::Waiting) {
    std::function<void()> work = std::move(task->work);
    task->state = State::Running;
    lock.unlock();
    if (runHere) work();
    lock.lock();
    taskOf(ticket)->state = State::Done;
    dropDone();
    return;
  }
  callerWaiting_ = true;
  callerWake_.wait(lock, [&] {
    const Task* waited = taskOf(ticket);
    return !waited || waited->state == State::Done;
  });
  callerWaiting_ = false;
}

void WorkerThread::work() {
  std::unique_lock lock(mutex_);
  std::size_t next = 0;  // of tasks_: the ones before it are not waiting
  for (;;) {
    // Batches the caller took on itself are passed over.
    next = 0;
    while (next < tasks_.size() && tasks_[next].state != State::Waiting) ++next;
    if (next == tasks_.size()) {
      if (stopping_) return;
      threadWaiting_ = true;
      threadWake_.wait(lock);
      threadWaiting_ = false;
      continue;
    }
    if (stopping_) return;
    const Ticket ticket = firstTicket_ + next;
    std::function<void()> work = std::move(tasks_[next].work);
    tasks_[next].state = State::Running;
    lock.unlock();
    work();
    work = nullptr;
    lock.lock();
    taskOf(ticket)->state = State::Done;
    dropDone();
    if (callerWaiting_) callerWake_.notify_one();
  }
}

}  // namespace printing
