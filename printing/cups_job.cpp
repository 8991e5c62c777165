#include "printing/cups_job.h"

#include "printing/cups_library.h"
#include "printing/page_area.h"
#include "textfile/stop_request.h"

namespace printing {
namespace {

const CupsLibrary& cups() { return cupsLibrary(); }

constexpr double kPointsPerHundredthMm = 72.0 / 2540.0;
// How often a quiet scheduler is looked in on: a stop asked meanwhile ends the wait within
// about this long.
constexpr double kLookInSeconds = 0.2;

// Where the scheduler does not say, A4 with a quarter inch kept clear on each edge.
PageArea fallbackArea() { return *paperNamed("A4"); }

PageArea areaOf(const cups_size_t& media) {
  const double k = kPointsPerHundredthMm;
  return landscapeOf(media.width * k, media.length * k, media.left * k, media.bottom * k,
                     media.right * k, media.top * k);
}

// The short name a person knows a paper by ("A4"), else the scheduler's own.
QString paperNameOf(const char* media) {
  const pwg_media_t* known = cups().pwgMediaForPWG(media);
  if (!known) known = cups().pwgMediaForPPD(media);
  if (known && known->ppd) return QString::fromLatin1(known->ppd);
  return QString::fromUtf8(media);
}

// How long a printer the scheduler reaches by IPP may take to connect and to describe itself.
constexpr std::chrono::seconds kPrinterAnswerTimeout{5};

booklet::Stacking stackingOfBin(const char* bin) {
  if (qstrcmp(bin, "face-up") == 0) return booklet::Stacking::FaceUp;
  if (qstrcmp(bin, "face-down") == 0) return booklet::Stacking::FaceDown;
  return booklet::Stacking::Unknown;
}

// The scheduler as the user set it: its socket, or its host and port.
QString schedulerName() {
  const QString server = QString::fromLocal8Bit(cups().cupsServer());
  if (server.startsWith(QLatin1Char('/')) || server.contains(QLatin1Char(':'))) return server;
  return QStringLiteral("%1:%2").arg(server).arg(cups().ippPort());
}

int goOnWaiting(http_t* http, void* wait) {
  // The library may have connected again since the last look.
  textfile::shutDownOnStop(cups().httpGetFd(http));
  return static_cast<SchedulerWait*>(wait)->goOn();
}

void closeScheduler(http_t* http) {
  textfile::shutDownOnStop(-1);
  cups().httpClose(http);
}

bool succeeded(ipp_status_t status) { return status <= IPP_STATUS_OK_CONFLICTING; }

// The scheduler's reason for the last failure, without a closing full stop: it goes into
// sentences of our own.
QString schedulerReason() {
  QString reason = QString::fromUtf8(cups().cupsLastErrorString()).trimmed();
  if (reason.endsWith(QLatin1Char('.'))) reason.chop(1);
  return reason;
}

// Connects to the scheduler; every wait on the connection is then bounded by `wait`, which
// must outlive it.
http_t* connectToScheduler(SchedulerWait& wait, QString& error) {
  if (!cups().failure.empty()) {
    error = QStringLiteral("The print system's library cannot be loaded: %1")
                .arg(QString::fromStdString(cups().failure));
    return nullptr;
  }
  wait.begin(QStringLiteral("answer"));
  const int connectMs = int(std::chrono::milliseconds(kSchedulerConnectTimeout).count());
  http_t* http = cups().httpConnect2(cups().cupsServer(), cups().ippPort(), nullptr, AF_UNSPEC, cups().cupsEncryption(), 1,
                              connectMs, textfile::stopRequestFlag());
  if (!http) {
    if (const int signal = textfile::stopRequested()) {
      error = QStringLiteral("Stopped by %1 while connecting to the print scheduler at %2")
                  .arg(QLatin1String(textfile::signalName(signal)), schedulerName());
    } else {
      error = QStringLiteral("No print scheduler answers at %1").arg(schedulerName());
    }
    return nullptr;
  }
  cups().httpSetTimeout(http, kLookInSeconds, goOnWaiting, &wait);
  // Some waits in the library are not looked in on: a stop wakes them by shutting the
  // connection down.
  textfile::shutDownOnStop(cups().httpGetFd(http));
  return http;
}

// Cancels a job on a connection of its own, as the job's own may be held by a half-sent
// document. A stop asked does not cut this short: it is what a stop asks for.
void cancelJob(const char* printer, int job) {
  http_t* http =
      cups().httpConnect2(cups().cupsServer(), cups().ippPort(), nullptr, AF_UNSPEC, cups().cupsEncryption(), 1,
                   int(std::chrono::milliseconds(kSchedulerConnectTimeout).count()), nullptr);
  if (!http) return;
  const auto deadline = std::chrono::steady_clock::now() + kSchedulerConnectTimeout;
  cups().httpSetTimeout(
      http, kLookInSeconds,
      [](http_t*, void* until) {
        return int(std::chrono::steady_clock::now() <
                   *static_cast<std::chrono::steady_clock::time_point*>(until));
      },
      const_cast<std::chrono::steady_clock::time_point*>(&deadline));
  cups().cupsCancelJob2(http, printer, job, 0);
  cups().httpClose(http);
}

// Asks for the printers, or says why the scheduler was given up on: no printers, as such a
// scheduler seems to have, must not read as none set up.
int askForPrinters(http_t* http, SchedulerWait& wait, cups_dest_t** dests, QString& error) {
  // Asking for the printers is several requests, each of which would be waited for in turn:
  // the first is tried alone.
  wait.begin(QStringLiteral("name its default printer"));
  cups().cupsGetDefault2(http);
  if (!wait.failure().isEmpty()) {
    error = wait.failure();
    return 0;
  }
  wait.begin(QStringLiteral("list its printers"));
  const int count = cups().cupsGetDests2(http, dests);
  if (!wait.failure().isEmpty()) {
    error = wait.failure();
  } else if (const ipp_status_t status = cups().cupsLastError();
             count == 0 && !succeeded(status) && status != IPP_STATUS_ERROR_NOT_FOUND) {
    // A scheduler with no printers says it found none; any other failure is the scheduler's
    // own, or an answer that was none.
    QString reason = schedulerReason();
    if (reason == QString::fromUtf8(std::strerror(0))) reason.clear();
    error = reason.isEmpty()
                ? QStringLiteral("The print scheduler at %1 gave no answer that could be read")
                      .arg(schedulerName())
                : QStringLiteral("The print scheduler at %1 could not list its printers: %2")
                      .arg(schedulerName(), reason);
  }
  return count;
}

}  // namespace

void SchedulerWait::begin(QString what, std::chrono::seconds limit) {
  what_ = std::move(what);
  deadline_ = std::chrono::steady_clock::now() + limit;
  failure_.clear();
}

QString SchedulerWait::failure() {
  if (failure_.isEmpty()) goOn();
  return failure_;
}

bool SchedulerWait::goOn() {
  if (!failure_.isEmpty()) return false;
  if (const int signal = textfile::stopRequested()) {
    failure_ = QStringLiteral("Stopped by %1 while waiting for the print scheduler at %2 to %3")
                   .arg(QLatin1String(textfile::signalName(signal)), schedulerName(), what_);
    return false;
  }
  if (std::chrono::steady_clock::now() >= deadline_) {
    failure_ = QStringLiteral("The print scheduler at %1 did not %2 within %3 s")
                   .arg(schedulerName(), what_)
                   .arg(kSchedulerAnswerTimeout.count());
    return false;
  }
  return true;
}

PrinterList listPrinters() {
  PrinterList list;
  SchedulerWait wait;
  http_t* http = connectToScheduler(wait, list.error);
  if (!http) return list;
  cups_dest_t* dests = nullptr;
  const int count = askForPrinters(http, wait, &dests, list.error);
  for (int i = 0; i < count; ++i) {
    if (dests[i].instance) continue;  // an instance is its printer with saved options
    const QString name = QString::fromLocal8Bit(dests[i].name);
    list.names << name;
    if (dests[i].is_default) list.defaultName = name;
  }
  cups().cupsFreeDests(count, dests);
  closeScheduler(http);
  return list;
}

PrintQueue::PrintQueue(const QString& name)
    : area_(fallbackArea()), paperName_(QStringLiteral("A4")) {
  http_ = connectToScheduler(wait_, error_);
  if (!http_) return;
  destCount_ = askForPrinters(http_, wait_, &dests_, error_);
  if (!error_.isEmpty()) return;
  const QByteArray wanted = name.toLocal8Bit();
  dest_ = cups().cupsGetDest(name.isEmpty() ? nullptr : wanted.constData(), nullptr, destCount_, dests_);
  if (!dest_ && !name.isEmpty()) {
    error_ = QStringLiteral("No printer is named \"%1\"").arg(name);
    return;
  }
  if (!dest_) {
    // The default can be named where the scheduler does not know it (PRINTER, lpoptions).
    wait_.begin(QStringLiteral("name its default printer"));
    const char* chosen = cups().cupsGetDefault2(http_);
    if (!wait_.failure().isEmpty()) {
      error_ = wait_.failure();
      return;
    }
    error_ = chosen ? QStringLiteral(
                          "The default printer \"%1\" is not known to the print "
                          "scheduler")
                          .arg(QString::fromLocal8Bit(chosen))
                    : QStringLiteral("No default printer is set up");
    return;
  }
  name_ = QString::fromLocal8Bit(dest_->name);
  wait_.begin(QStringLiteral("describe the printer \"%1\"").arg(name_));
  info_ = cups().cupsCopyDestInfo(http_, dest_);
  cups_size_t media;
  if (info_ && cups().cupsGetDestMediaDefault(http_, dest_, info_, CUPS_MEDIA_FLAGS_DEFAULT, &media) &&
      media.width > 0 && media.length > 0) {
    area_ = areaOf(media);
    paperName_ = paperNameOf(media.media);
  }
  if (!wait_.failure().isEmpty()) {
    error_ = wait_.failure();
    dest_ = nullptr;
    return;
  }
  learnOffer();
}

void PrintQueue::learnOffer() {
  if (!info_) return;
  duplex_.shortEdge =
      cups().cupsCheckDestSupported(http_, dest_, info_, CUPS_SIDES, CUPS_SIDES_TWO_SIDED_LANDSCAPE);
  duplex_.longEdge =
      cups().cupsCheckDestSupported(http_, dest_, info_, CUPS_SIDES, CUPS_SIDES_TWO_SIDED_PORTRAIT);
  // The scheduler gives a driver's output order (its PPD's "outputorder") as this bin too.
  if (ipp_attribute_t* bin = cups().cupsFindDestDefault(http_, dest_, info_, "output-bin")) {
    stacking_ = stackingOfBin(cups().ippGetString(bin, 0, nullptr));
  }
  // For a printer it reaches by IPP, the scheduler offers every edge its generated driver
  // has, which is both: the printer itself knows.
  const char* device = cups().cupsGetOption("device-uri", dest_->num_options, dest_->options);
  if (device && (qstrncmp(device, "ipp://", 6) == 0 || qstrncmp(device, "ipps://", 7) == 0)) {
    askPrinterItself(device);
  }
}

void PrintQueue::askPrinterItself(const char* deviceUri) {
  char scheme[32], user[256], host[256], resource[1024];
  int port = 0;
  if (cups().httpSeparateURI(HTTP_URI_CODING_ALL, deviceUri, scheme, sizeof scheme, user, sizeof user,
                      host, sizeof host, &port, resource, sizeof resource) < HTTP_URI_STATUS_OK) {
    return;
  }
  // A printer that is off leaves the scheduler's word standing, soon: the job waits for
  // the printer in the scheduler anyway.
  const auto encryption =
      qstrcmp(scheme, "ipps") == 0 ? HTTP_ENCRYPTION_ALWAYS : HTTP_ENCRYPTION_IF_REQUESTED;
  http_t* printer = cups().httpConnect2(host, port, nullptr, AF_UNSPEC, encryption, 1,
                                 int(std::chrono::milliseconds(kPrinterAnswerTimeout).count()),
                                 textfile::stopRequestFlag());
  if (!printer) return;
  SchedulerWait wait;
  wait.begin(QStringLiteral("describe the printer"), kPrinterAnswerTimeout);
  cups().httpSetTimeout(printer, kLookInSeconds, goOnWaiting, &wait);
  textfile::shutDownOnStop(cups().httpGetFd(printer));
  ipp_t* request = cups().ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, deviceUri);
  static const char* const wanted[] = {"sides-supported", "output-bin-default",
                                       "printer-output-tray"};
  cups().ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                int(std::size(wanted)), nullptr, wanted);
  ipp_t* response = cups().cupsDoRequest(printer, request, resource);
  textfile::shutDownOnStop(cups().httpGetFd(http_));
  cups().httpClose(printer);
  if (!response) return;
  if (ipp_attribute_t* sides = cups().ippFindAttribute(response, "sides-supported", IPP_TAG_KEYWORD)) {
    duplex_.shortEdge = duplex_.shortEdge && cups().ippContainsString(sides, "two-sided-short-edge");
    duplex_.longEdge = duplex_.longEdge && cups().ippContainsString(sides, "two-sided-long-edge");
  }
  booklet::Stacking stacking = booklet::Stacking::Unknown;
  if (ipp_attribute_t* bin = cups().ippFindAttribute(response, "output-bin-default", IPP_TAG_ZERO)) {
    stacking = stackingOfBin(cups().ippGetString(bin, 0, nullptr));
  }
  ipp_attribute_t* tray = cups().ippFindAttribute(response, "printer-output-tray", IPP_TAG_ZERO);
  for (int i = 0; stacking == booklet::Stacking::Unknown && tray && i < cups().ippGetCount(tray); ++i) {
    int length = 0;
    const void* value = cups().ippGetOctetString(tray, i, &length);
    const QByteArray text = value ? QByteArray(static_cast<const char*>(value), length) : "";
    if (text.contains("pagedelivery=faceUp")) stacking = booklet::Stacking::FaceUp;
    if (text.contains("pagedelivery=faceDown")) stacking = booklet::Stacking::FaceDown;
  }
  if (stacking != booklet::Stacking::Unknown) stacking_ = stacking;
  cups().ippDelete(response);
}

bool PrintQueue::choosePaper(const QString& paper) {
  if (!dest_) return false;
  const std::string standard = printing::standardPaperName(paper.toStdString());
  const QByteArray wanted = standard.empty() ? paper.toUtf8() : QByteArray::fromStdString(standard);
  cups_size_t media;
  if (!info_ || !cups().cupsGetDestMediaByName(http_, dest_, info_, wanted.constData(),
                                        CUPS_MEDIA_FLAGS_DEFAULT, &media)) {
    error_ = QStringLiteral("The printer \"%1\" has no %2 paper").arg(name_, paper);
    return false;
  }
  area_ = areaOf(media);
  paperName_ = paper;
  media_ = wanted;
  return true;
}

PrintQueue::~PrintQueue() {
  if (info_) cups().cupsFreeDestInfo(info_);
  if (dests_) cups().cupsFreeDests(destCount_, dests_);
  if (http_) closeScheduler(http_);
}

bool PrintQueue::paused() const {
  if (!dest_) return false;
  const char* state = cups().cupsGetOption("printer-state", dest_->num_options, dest_->options);
  return state && QByteArray(state).toInt() == IPP_PSTATE_STOPPED;
}

QString PrintQueue::stateMessage() const {
  if (!dest_) return {};
  const char* uri = cups().cupsGetOption("printer-uri-supported", dest_->num_options, dest_->options);
  if (!uri) return {};
  ipp_t* request = cups().ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
               "printer-state-message");
  ipp_t* response = cups().cupsDoRequest(http_, request, "/");
  QString message;
  if (ipp_attribute_t* found = cups().ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT)) {
    message = QString::fromUtf8(cups().ippGetString(found, 0, nullptr)).trimmed();
  }
  cups().ippDelete(response);
  return message;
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
  if (options_.twoSided && queue_->duplexOffer().any()) {
    // The edge asked for, even where the printer announces only the other: some drivers
    // announce one edge and turn the sheet on the other.
    const char* sides = options_.edge == booklet::Edge::Short ? CUPS_SIDES_TWO_SIDED_LANDSCAPE
                                                              : CUPS_SIDES_TWO_SIDED_PORTRAIT;
    optionCount = cups().cupsAddOption(CUPS_SIDES, sides, optionCount, &options);
  } else if (!options_.twoSided) {
    // A pass of fronts or backs on a printer that could print both sides would otherwise
    // put two fronts on one sheet.
    optionCount = cups().cupsAddOption(CUPS_SIDES, CUPS_SIDES_ONE_SIDED, optionCount, &options);
  }
  if (options_.copies > 1) {
    const QByteArray copies = QByteArray::number(options_.copies);
    optionCount = cups().cupsAddOption(CUPS_COPIES, copies.constData(), optionCount, &options);
    optionCount = cups().cupsAddOption("multiple-document-handling", "separate-documents-collated-copies",
                                optionCount, &options);
  }
  if (!queue_->chosenMedia().isEmpty()) {
    optionCount =
        cups().cupsAddOption(CUPS_MEDIA, queue_->chosenMedia().constData(), optionCount, &options);
  }
  // The document is laid out on the printer's own printable area already: scaling it to fit
  // would move every line off its place.
  optionCount = cups().cupsAddOption("print-scaling", "none", optionCount, &options);
  const QByteArray title = title_.toUtf8();
  queue_->beginWait(QStringLiteral("make a job for the printer \"%1\"").arg(queue_->name()));
  const ipp_status_t created = cups().cupsCreateDestJob(http, dest, queue_->info(), &jobId_,
                                                 title.constData(), optionCount, options);
  cups().cupsFreeOptions(optionCount, options);
  if (!succeeded(created) || jobId_ <= 0) {
    jobId_ = 0;
    error_ = !queue_->waitFailure().isEmpty()
                 ? queue_->waitFailure()
                 : QStringLiteral("The printer \"%1\" refused the job: %2")
                       .arg(queue_->name(), schedulerReason());
    // A queue set to refuse jobs keeps the reason it was given: that is what the user needs.
    if (queue_->waitFailure().isEmpty() && created == IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS) {
      if (const QString reason = queue_->stateMessage(); !reason.isEmpty()) {
        error_ += QStringLiteral("; its reason: \"%1\"").arg(reason);
      }
    }
    return false;
  }
  queue_->beginWait(QStringLiteral("take the document for the printer \"%1\"").arg(queue_->name()));
  if (cups().cupsStartDestDocument(http, dest, queue_->info(), jobId_, title.constData(), CUPS_FORMAT_PDF,
                            0, nullptr, 1) != HTTP_STATUS_CONTINUE) {
    error_ = !queue_->waitFailure().isEmpty()
                 ? queue_->waitFailure()
                 : QStringLiteral("The printer \"%1\" did not take the document: %2")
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
  queue_->beginWait(QStringLiteral("take the document for the printer \"%1\"").arg(queue_->name()));
  if (cups().cupsWriteRequestData(queue_->connection(), data, size) != HTTP_STATUS_CONTINUE) {
    error_ = !queue_->waitFailure().isEmpty()
                 ? queue_->waitFailure()
                 : QStringLiteral("The document could not be sent to the printer \"%1\": %2")
                       .arg(queue_->name(), schedulerReason());
    abandon();
    return false;
  }
  return true;
}

bool CupsJobSink::finish() {
  if (!sending_) return error_.isEmpty();
  sending_ = false;
  queue_->beginWait(QStringLiteral("accept the job for the printer \"%1\"").arg(queue_->name()));
  const ipp_status_t status =
      cups().cupsFinishDestDocument(queue_->connection(), queue_->destination(), queue_->info());
  if (!succeeded(status)) {
    error_ = !queue_->waitFailure().isEmpty()
                 ? queue_->waitFailure()
                 : QStringLiteral("The printer \"%1\" refused the job: %2")
                       .arg(queue_->name(), schedulerReason());
    const int job = jobId_;
    jobId_ = 0;
    cancelJob(queue_->destination()->name, job);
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
  cups().httpShutdown(queue_->connection());
  cancelJob(queue_->destination()->name, job);
}

}  // namespace printing
