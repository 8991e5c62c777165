#pragma once

#include <QObject>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "printing/document_job.h"

namespace printing {
class Printer;
}

// Runs one document job (a booklet or a test sheet) at a time off the window's thread. Its progress and its result come
// back by queued signals, on the thread that made the runner, so the window never waits for
// a document and never answers its events from inside one. A runner that goes while its job
// runs cancels the job and waits for it.
class BookletJobRunner : public QObject {
  Q_OBJECT

 public:
  explicit BookletJobRunner(QObject* parent = nullptr);
  ~BookletJobRunner() override;

  // Makes a printer on the job's thread: a print scheduler may take its time to take a job.
  using PrinterMaker = std::function<std::unique_ptr<printing::Printer>()>;

  // Starts the job in the printer made by makePrinter; a printer made with an error ends the
  // job as failed, for that reason. The runner keeps both until the job has ended. There must
  // be no job running.
  void start(std::unique_ptr<printing::DocumentJob> job, PrinterMaker makePrinter);

  // Whether a job runs, its result not yet given.
  bool running() const { return job_ != nullptr; }

  // Stops the running job before its next sheet side.
  void cancel();

 signals:
  // Sheet side done + 1 of total is being made. Sides made while the window was busy with
  // something else are not told one by one.
  void progressed(int done, int total);

  // The job has ended; job is the one that ran, still valid while the signal is handled.
  void finished(const printing::DocumentJob& job, const printing::BookletJobResult& result);

 private:
  void ended(printing::BookletJobResult result);

  std::unique_ptr<printing::DocumentJob> job_;
  std::unique_ptr<printing::Printer> printer_;
  std::thread worker_;
  // Set while a progress report is on its way, so the window's queue holds one at most.
  std::atomic<bool> progressPending_ = false;
};
