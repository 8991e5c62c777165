#include "printing/cups_job.h"

#include <cups/cups.h>

#include "printing/page_area.h"
#include "textfile/stop_request.h"

namespace printing {
namespace {

constexpr double kPointsPerHundredthMm = 72.0 / 2540.0;
constexpr int kConnectTimeoutMs = 10000;

// Where the scheduler does not say, A4 with a quarter inch kept clear on each edge.
PageArea fallbackArea() { return *paperNamed("A4"); }

PageArea areaOf(const cups_size_t& media) {
  const double k = kPointsPerHundredthMm;
  return landscapeOf(media.width * k, media.length * k, media.left * k, media.bottom * k,
                     media.right * k, media.top * k);
}

// The short name a person knows a paper by ("A4"), else the scheduler's own.
QString paperNameOf(const char* media) {
  const pwg_media_t* known = pwgMediaForPWG(media);
  if (!known) known = pwgMediaForPPD(media);
  if (known && known->ppd) return QString::fromLatin1(known->ppd);
  return QString::fromUtf8(media);
}

// Called each second that the scheduler holds a write or a read up: a run asked to stop gives
// the wait up, any other waits on.
int waitUnlessStopped(http_t*, void*) { return textfile::stopRequested() == 0; }

bool succeeded(ipp_status_t status) { return status <= IPP_STATUS_OK_CONFLICTING; }

// The scheduler's reason for the last failure, without a closing full stop: it goes into
// sentences of our own.
QString schedulerReason() {
  QString reason = QString::fromUtf8(cupsLastErrorString()).trimmed();
  if (reason.endsWith(QLatin1Char('.'))) reason.chop(1);
  return reason;
}

http_t* connectToScheduler(QString& error) {
  http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                              kConnectTimeoutMs, nullptr);
  if (!http) {
    error = QStringLiteral("No print scheduler answers at %1")
                .arg(QString::fromLocal8Bit(cupsServer()));
  }
  return http;
}

}  // namespace

PrinterList listPrinters() {
  PrinterList list;
  http_t* http = connectToScheduler(list.error);
  if (!http) return list;
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests2(http, &dests);
  for (int i = 0; i < count; ++i) {
    if (dests[i].instance) continue;  // an instance is its printer with saved options
    const QString name = QString::fromLocal8Bit(dests[i].name);
    list.names << name;
    if (dests[i].is_default) list.defaultName = name;
  }
  cupsFreeDests(count, dests);
  httpClose(http);
  return list;
}

PrintQueue::PrintQueue(const QString& name)
    : area_(fallbackArea()), paperName_(QStringLiteral("A4")) {
  http_ = connectToScheduler(error_);
  if (!http_) return;
  httpSetTimeout(http_, 1.0, waitUnlessStopped, nullptr);
  destCount_ = cupsGetDests2(http_, &dests_);
  const QByteArray wanted = name.toLocal8Bit();
  dest_ = cupsGetDest(name.isEmpty() ? nullptr : wanted.constData(), nullptr, destCount_, dests_);
  if (!dest_ && !name.isEmpty()) {
    error_ = QStringLiteral("No printer is named \"%1\"").arg(name);
    return;
  }
  if (!dest_) {
    // The default can be named where the scheduler does not know it (PRINTER, lpoptions).
    const char* chosen = cupsGetDefault2(http_);
    error_ = chosen ? QStringLiteral(
                          "The default printer \"%1\" is not known to the print "
                          "scheduler")
                          .arg(QString::fromLocal8Bit(chosen))
                    : QStringLiteral("No default printer is set up");
    return;
  }
  name_ = QString::fromLocal8Bit(dest_->name);
  info_ = cupsCopyDestInfo(http_, dest_);
  cups_size_t media;
  if (info_ && cupsGetDestMediaDefault(http_, dest_, info_, CUPS_MEDIA_FLAGS_DEFAULT, &media) &&
      media.width > 0 && media.length > 0) {
    area_ = areaOf(media);
    paperName_ = paperNameOf(media.media);
  }
}

bool PrintQueue::choosePaper(const QString& paper) {
  if (!dest_) return false;
  const std::string standard = printing::standardPaperName(paper.toStdString());
  const QByteArray wanted =
      standard.empty() ? paper.toUtf8() : QByteArray::fromStdString(standard);
  cups_size_t media;
  if (!info_ || !cupsGetDestMediaByName(http_, dest_, info_, wanted.constData(),
                                        CUPS_MEDIA_FLAGS_DEFAULT, &media)) {
    error_ = QStringLiteral("The printer \"%1\" has no %2 paper").arg(name_, paper);
    return false;
  }
  area_ = areaOf(media);
  paperName_ = paper;
  media_ = wanted;
  return true;
}

bool PrintQueue::offersTwoSided() const {
  return info_ &&
         cupsCheckDestSupported(http_, dest_, info_, CUPS_SIDES, CUPS_SIDES_TWO_SIDED_LANDSCAPE);
}

PrintQueue::~PrintQueue() {
  if (info_) cupsFreeDestInfo(info_);
  cupsFreeDests(destCount_, dests_);
  if (http_) httpClose(http_);
}

bool PrintQueue::paused() const {
  if (!dest_) return false;
  const char* state = cupsGetOption("printer-state", dest_->num_options, dest_->options);
  return state && QByteArray(state).toInt() == IPP_PSTATE_STOPPED;
}

CupsJobSink::CupsJobSink(std::shared_ptr<PrintQueue> queue, QString title, JobOptions options)
    : queue_(std::move(queue)), title_(std::move(title)), options_(options) {}

CupsJobSink::~CupsJobSink() { abandon(); }

bool CupsJobSink::startJob() {
  cups_dest_t* dest = queue_->destination();
  http_t* http = queue_->connection();
  if (!dest) {
    error_ = queue_->errorString();
    return false;
  }
  int optionCount = 0;
  cups_option_t* options = nullptr;
  if (options_.twoSided && queue_->offersTwoSided()) {
    optionCount = cupsAddOption(CUPS_SIDES, CUPS_SIDES_TWO_SIDED_LANDSCAPE, optionCount, &options);
  } else if (!options_.twoSided) {
    // A pass of fronts or backs on a printer that could print both sides would otherwise
    // put two fronts on one sheet.
    optionCount = cupsAddOption(CUPS_SIDES, CUPS_SIDES_ONE_SIDED, optionCount, &options);
  }
  if (options_.copies > 1) {
    const QByteArray copies = QByteArray::number(options_.copies);
    optionCount = cupsAddOption(CUPS_COPIES, copies.constData(), optionCount, &options);
    optionCount = cupsAddOption("multiple-document-handling", "separate-documents-collated-copies",
                                optionCount, &options);
  }
  if (!queue_->chosenMedia().isEmpty()) {
    optionCount =
        cupsAddOption(CUPS_MEDIA, queue_->chosenMedia().constData(), optionCount, &options);
  }
  // The document is laid out on the printer's own printable area already: scaling it to fit
  // would move every line off its place.
  optionCount = cupsAddOption("print-scaling", "none", optionCount, &options);
  const QByteArray title = title_.toUtf8();
  const ipp_status_t created = cupsCreateDestJob(http, dest, queue_->info(), &jobId_,
                                                 title.constData(), optionCount, options);
  cupsFreeOptions(optionCount, options);
  if (!succeeded(created) || jobId_ <= 0) {
    jobId_ = 0;
    error_ = QStringLiteral("The printer \"%1\" refused the job: %2")
                 .arg(queue_->name(), schedulerReason());
    return false;
  }
  if (cupsStartDestDocument(http, dest, queue_->info(), jobId_, title.constData(), CUPS_FORMAT_PDF,
                            0, nullptr, 1) != HTTP_STATUS_CONTINUE) {
    error_ = QStringLiteral("The printer \"%1\" did not take the document: %2")
                 .arg(queue_->name(), schedulerReason());
    abandon();
    return false;
  }
  sending_ = true;
  return true;
}

bool CupsJobSink::write(const char* data, std::size_t size) {
  if (!error_.isEmpty()) return false;
  if (!sending_ && !startJob()) return false;
  if (cupsWriteRequestData(queue_->connection(), data, size) != HTTP_STATUS_CONTINUE) {
    error_ = QStringLiteral("The document could not be sent to the printer \"%1\": %2")
                 .arg(queue_->name(), schedulerReason());
    abandon();
    return false;
  }
  return true;
}

bool CupsJobSink::finish() {
  if (!sending_) return error_.isEmpty();
  sending_ = false;
  const ipp_status_t status =
      cupsFinishDestDocument(queue_->connection(), queue_->destination(), queue_->info());
  if (!succeeded(status)) {
    error_ = QStringLiteral("The printer \"%1\" refused the job: %2")
                 .arg(queue_->name(), schedulerReason());
    const int job = jobId_;
    jobId_ = 0;
    cupsCancelJob2(CUPS_HTTP_DEFAULT, queue_->destination()->name, job, 0);
    return false;
  }
  jobId_ = 0;  // printed: nothing left to cancel
  return true;
}

void CupsJobSink::abandon() {
  if (jobId_ == 0) return;
  const int job = jobId_;
  jobId_ = 0;
  sending_ = false;
  // The half-sent document holds the job's connection; the job is cancelled on another.
  httpShutdown(queue_->connection());
  cupsCancelJob2(CUPS_HTTP_DEFAULT, queue_->destination()->name, job, 0);
}

}  // namespace printing
