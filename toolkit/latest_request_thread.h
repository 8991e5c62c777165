#pragma once

#include <QMetaObject>
#include <QObject>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace toolkit {

// Does a window's slow work on a thread of its own, started at the first request and kept
// until this is destroyed: a request supersedes any made before it that the thread has not
// begun, and the answer to one overtaken while it ran is dropped unseen; work that can stop
// part-way may look at `overtaken` and give up. Only the latest request's answer comes back,
// on the context object's thread, with the number request returned; none comes once the
// context is gone, which is to own this.
//
//   LatestRequestThread<Sheet, Picture> pictures(window, draw, show);   // a member
//   const auto number = pictures.request(sheet);                        // returns at once
template <typename Request, typename Answer>
class LatestRequestThread {
 public:
  using Work = std::function<Answer(Request& request, const std::atomic<bool>& overtaken)>;
  using Answered = std::function<void(std::uint64_t number, Answer answer)>;

  LatestRequestThread(QObject* context, Work work, Answered answered)
      : context_(context), work_(std::move(work)), answered_(std::move(answered)) {}
  // Waits for the request under way, if any, whose answer is dropped.
  ~LatestRequestThread() {
    if (!thread_.joinable()) return;
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
      overtaken_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  LatestRequestThread(const LatestRequestThread&) = delete;
  LatestRequestThread& operator=(const LatestRequestThread&) = delete;

  // Called on the context's thread.
  std::uint64_t request(Request request) {
    std::uint64_t number = 0;
    {
      const std::lock_guard lock(mutex_);
      pending_ = std::move(request);
      number = ++requests_;
      overtaken_ = true;
    }
    if (thread_.joinable()) {
      wake_.notify_one();
    } else {
      thread_ = std::thread([this] { run(); });
    }
    return number;
  }

  // Whether the latest request has yet to be answered. Called on the context's thread.
  bool busy() const { return lastAnswered_ < requests_; }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stopping_ || pending_; });
      if (stopping_) return;
      Request request = std::move(*pending_);
      pending_.reset();
      const std::uint64_t number = requests_;
      overtaken_ = false;
      lock.unlock();

      Answer answer = work_(request, overtaken_);

      lock.lock();
      if (pending_ || stopping_) continue;
      QMetaObject::invokeMethod(
          context_,
          [this, number, answer = std::move(answer)]() mutable {
            // A request made after this one was taken leaves it stale: its own answer follows.
            // requests_ is written on this thread only.
            if (number != requests_) return;
            lastAnswered_ = number;
            answered_(number, std::move(answer));
          },
          Qt::QueuedConnection);
    }
  }

  QObject* const context_;
  const Work work_;
  const Answered answered_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<Request> pending_;
  std::uint64_t requests_ = 0;
  std::uint64_t lastAnswered_ = 0;  // on the context's thread
  bool stopping_ = false;
  // Set with a newer request or the end, both under the lock; read by the work as it goes.
  std::atomic<bool> overtaken_ = false;
  std::thread thread_;
};

}  // namespace toolkit
