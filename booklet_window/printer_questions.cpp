#include "booklet_window/printer_questions.h"

#include <QCoreApplication>
#include <QPointer>
#include <condition_variable>
#include <mutex>
#include <thread>

// The questions whose threads have not ended, so that an asker whose printers are not its
// own can wait for them.
struct PrinterQuestions::Pending {
  std::mutex lock;
  std::condition_variable ended;
  int running = 0;
};

PrinterQuestions::PrinterQuestions(std::shared_ptr<PrintTargets> targets, bool targetsAreOwn,
                                   QObject* parent)
    : QObject(parent),
      targets_(std::move(targets)),
      targetsAreOwn_(targetsAreOwn),
      pending_(std::make_shared<Pending>()) {}

PrinterQuestions::~PrinterQuestions() {
  if (targetsAreOwn_) return;
  std::unique_lock lock(pending_->lock);
  pending_->ended.wait(lock, [this] { return pending_->running == 0; });
}

template <class Ask, class Answer>
void PrinterQuestions::ask(std::uint64_t PrinterQuestions::*latest, Ask ask, Answer answer) {
  const std::uint64_t number = ++(this->*latest);
  ++unanswered_;
  {
    const std::lock_guard lock(pending_->lock);
    ++pending_->running;
  }
  // The answer is handed to the application object, which outlives every window, and the
  // asker is looked for there, on the window's thread: it may have gone meanwhile.
  std::thread([targets = targets_, pending = pending_, self = QPointer(this), number, latest,
               ask = std::move(ask), answer = std::move(answer)]() mutable {
    auto answered = ask(*targets);
    if (QCoreApplication* application = QCoreApplication::instance()) {
      QMetaObject::invokeMethod(
          application,
          [self, number, latest, answer = std::move(answer),
           answered = std::move(answered)]() mutable {
            if (!self) return;
            --self->unanswered_;
            // An answer to a question asked again since is out of date.
            if (number == (*self).*latest) answer(*self, std::move(answered));
            if (self && self->unanswered_ == 0) emit self->allAnswered();
          },
          Qt::QueuedConnection);
    }
    const std::lock_guard lock(pending->lock);
    --pending->running;
    pending->ended.notify_all();
  }).detach();
}

void PrinterQuestions::askForPrinters() {
  ask(
      &PrinterQuestions::listAsked_, [](PrintTargets& targets) { return targets.printers(); },
      [](PrinterQuestions& self, printing::PrinterList list) { emit self.printersAnswered(list); });
}

void PrinterQuestions::askAbout(const QString& printer, const QString& paper) {
  ask(
      &PrinterQuestions::describeAsked_,
      [printer, paper](PrintTargets& targets) { return targets.describe(printer, paper); },
      [printer, paper](PrinterQuestions& self, PrinterFacts facts) {
        emit self.printerDescribed(printer, paper, facts);
      });
}
