#include "booklet_window/booklet_job_runner.h"

#include <QMetaObject>

#include "printing/printer.h"

BookletJobRunner::BookletJobRunner(QObject* parent) : QObject(parent) {}

BookletJobRunner::~BookletJobRunner() {
  if (!worker_.joinable()) return;
  cancel();
  worker_.join();
}

void BookletJobRunner::start(std::unique_ptr<printing::DocumentJob> job,
                             PrinterMaker makePrinter) {
  job_ = std::move(job);
  // The printer is the worker's until the job has ended; the window's thread reaches it only
  // after joining the worker.
  worker_ = std::thread([this, job = job_.get(), makePrinter = std::move(makePrinter)] {
    printer_ = makePrinter();
    printing::Printer* printer = printer_.get();
    if (!printer->errorString().isEmpty()) {
      printer->KillDoc();
      printing::BookletJobResult refused;
      refused.sheetSides = job->sheetSides();
      refused.reason = printer->errorString();
      QMetaObject::invokeMethod(
          this, [this, refused = std::move(refused)]() mutable { ended(std::move(refused)); },
          Qt::QueuedConnection);
      return;
    }
    auto result = job->run(*printer, [this](int done, int total) {
      if (progressPending_.exchange(true)) return;
      QMetaObject::invokeMethod(
          this,
          [this, done, total] {
            progressPending_ = false;
            if (running()) emit progressed(done, total);
          },
          Qt::QueuedConnection);
    });
    // Handed to the window's thread; a runner gone by then takes the result with it.
    QMetaObject::invokeMethod(
        this, [this, result = std::move(result)]() mutable { ended(std::move(result)); },
        Qt::QueuedConnection);
  });
}

void BookletJobRunner::cancel() {
  if (job_) job_->cancel();
}

void BookletJobRunner::ended(printing::BookletJobResult result) {
  worker_.join();
  // The printer goes first: what it holds is handed over or abandoned already.
  printer_.reset();
  const std::unique_ptr<printing::DocumentJob> job = std::move(job_);
  emit finished(*job, result);
}
