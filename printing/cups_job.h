#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>

#include "booklet/duplex.h"
#include "printing/byte_sink.h"
#include "printing/page_area.h"

struct _http_s;
struct cups_dest_s;
struct _cups_dinfo_s;

namespace printing {

// What a job asks of the printer besides its document.
struct JobOptions {
  int copies = 1;  // collated: each copy is the whole document in order
  // Both sides of each sheet, turned on `edge`, where the printer prints both sides at all;
  // one side of each sheet otherwise.
  bool twoSided = true;
  booklet::Edge edge = booklet::Edge::Short;
};

// How long the scheduler may take to answer one request, or to take the next part of a
// document, before the wait is given up; connecting to it may take kSchedulerConnectTimeout.
inline constexpr std::chrono::seconds kSchedulerAnswerTimeout{60};
inline constexpr std::chrono::seconds kSchedulerConnectTimeout{10};

// The printers the scheduler knows, by name, and the default one among them; when no
// scheduler answers, no names and the reason.
struct PrinterList {
  QStringList names;
  QString defaultName;
  QString error;
};

PrinterList listPrinters();

// One wait on the scheduler at a time: what was asked of it and until when it may answer.
// The wait gives up at that time, or as soon as a signal asks the run to stop, and then says
// which of the two ended it.
class SchedulerWait {
 public:
  // Starts a wait for the scheduler to do `what` ("list its printers"), for at most `limit`.
  void begin(QString what, std::chrono::seconds limit = kSchedulerAnswerTimeout);
  // Called whenever the scheduler has kept quiet for a moment: whether to wait on. False,
  // from then on, once the time is over or a stop was asked.
  bool goOn();
  // Why the last wait was given up; empty when it was not. A wait that ended otherwise
  // after a stop was asked (its connection shut down) counts as given up for the stop.
  QString failure();

 private:
  QString what_;
  std::chrono::steady_clock::time_point deadline_;
  QString failure_;
};

// A printer of the CUPS scheduler, looked up before anything is made for it: the scheduler
// must answer and know the printer. Holds the connection jobs are sent on.
class PrintQueue {
 public:
  // Finds the named printer, or the default one when the name is empty.
  explicit PrintQueue(const QString& name = {});
  ~PrintQueue();
  PrintQueue(const PrintQueue&) = delete;
  PrintQueue& operator=(const PrintQueue&) = delete;

  // Whether the printer was found; if not, errorString() says why.
  bool found() const { return dest_ != nullptr; }
  QString errorString() const { return error_; }
  QString name() const { return name_; }

  // The printer's default paper in landscape, less the margins it cannot print in.
  PageArea area() const { return area_; }

  // Whether the printer is paused: jobs wait in its queue until it is resumed.
  bool paused() const;

  // What the printer's queue says of its state, in its own words: the reason it was given
  // when it was set to refuse jobs, say. Empty when it says nothing.
  QString stateMessage() const;

  // Whether the printer prints both sides of a sheet, flipped on the short edge.
  bool offersTwoSided() const { return duplex_.shortEdge; }

  // The edges the printer says it can turn a sheet on.
  booklet::DuplexOffer duplexOffer() const { return duplex_; }

  // Which way up the printer lays its printed sheets (its default output bin).
  booklet::Stacking stacking() const { return stacking_; }

  // The name of the paper area() is on ("A4", "Letter", or the printer's own name for it).
  QString paperName() const { return paperName_; }

  // Lays jobs out on a paper of the printer's other than its default, by name ("A5"), with
  // the margins the printer keeps on it. Returns false, and says why in errorString(), when
  // the printer does not offer that paper.
  bool choosePaper(const QString& paper);

  // The paper a job asks for; empty for the printer's default.
  const QByteArray& chosenMedia() const { return media_; }

  _http_s* connection() const { return http_; }
  cups_dest_s* destination() const { return dest_; }
  _cups_dinfo_s* info() const { return info_; }

  // Starts a wait on the connection; see SchedulerWait.
  void beginWait(const QString& what) { wait_.begin(what); }
  // Why the last wait on the connection was given up; empty when it was not.
  QString waitFailure() { return wait_.failure(); }

 private:
  void learnOffer();
  void askPrinterItself(const char* deviceUri);

  SchedulerWait wait_;
  _http_s* http_ = nullptr;
  cups_dest_s* dests_ = nullptr;
  int destCount_ = 0;
  cups_dest_s* dest_ = nullptr;
  _cups_dinfo_s* info_ = nullptr;
  PageArea area_;
  QString paperName_;
  QByteArray media_;
  QString name_;
  QString error_;
  booklet::DuplexOffer duplex_;
  booklet::Stacking stacking_ = booklet::Stacking::Unknown;
};

// Streams a PDF document into one new job of a printer, made when the first bytes come,
// asking for two-sided printing on the options' edge where the printer prints both sides.
// An abandoned job is cancelled.
class CupsJobSink : public ByteSink {
 public:
  CupsJobSink(std::shared_ptr<PrintQueue> queue, QString title, JobOptions options = {});
  ~CupsJobSink() override;

  bool write(const char* data, std::size_t size) override;
  bool finish() override;
  void abandon() override;
  QString errorString() const override { return error_; }

 private:
  bool startJob();

  std::shared_ptr<PrintQueue> queue_;
  QString title_;
  JobOptions options_;
  int jobId_ = 0;
  bool sending_ = false;
  QString error_;
};

}  // namespace printing
