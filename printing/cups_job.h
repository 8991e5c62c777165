#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "printing/byte_sink.h"
#include "printing/page_area.h"

struct _http_s;
struct cups_dest_s;
struct _cups_dinfo_s;

namespace printing {

// What a job asks of the printer besides its document.
struct JobOptions {
  int copies = 1;        // collated: each copy is the whole document in order
  bool twoSided = true;  // flipped on the short edge, where the printer offers it
};

// The printers the scheduler knows, by name, and the default one among them; when no
// scheduler answers, no names and the reason.
struct PrinterList {
  QStringList names;
  QString defaultName;
  QString error;
};

PrinterList listPrinters();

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

  // Whether the printer prints both sides of a sheet, flipped on the short edge.
  bool offersTwoSided() const;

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

 private:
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
};

// Streams a PDF document into one new job of a printer, made when the first bytes come,
// asking for two-sided printing flipped on the short edge where the printer offers it.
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
