// Whole booklets through a real CUPS scheduler (with-private-cups.sh) and two driverless
// printers beside it (with-ipp-printers.sh): the edge each job asks for, the backs turned
// where the flip needs it, the refusal of a one-sided printer, the order of the backs pass,
// and a scheduler that never answers.
#include <unistd.h>

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QUrl>

#include <chrono>
#include <functional>

#include "tests/support/books.h"
#include "tests/support/pdf_text.h"
#include "tests/support/process.h"
#include "tests/support/scheduler_socket.h"
#include "tests/support/temp_dir.h"

namespace {

using testsupport::readPdf;
using testsupport::runProcess;

// Waits up to a minute until the condition holds.
bool waitFor(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QThread::msleep(100);
  }
  return true;
}

// The scheduler's address as the host part of an IPP address.
QString schedulerUri() {
  return "ipp://" + QString(QUrl::toPercentEncoding(qEnvironmentVariable("CUPS_SERVER"))) + "/";
}

class TwoSidedThroughCups : public testing::Test {
 protected:
  void SetUp() override {
    spool = qEnvironmentVariable("FOLIORA_CUPS_SPOOL");
    ASSERT_FALSE(spool.isEmpty()) << "run under with-private-cups.sh";
    ASSERT_FALSE(qEnvironmentVariable("FOLIORA_IPP_LONGEDGE").isEmpty())
        << "run under with-ipp-printers.sh";
    QFile test(path("job.test"));
    ASSERT_TRUE(test.open(QIODevice::WriteOnly));
    test.write(R"({
  OPERATION Get-Job-Attributes
  GROUP operation-attributes-tag
  ATTR charset attributes-charset utf-8
  ATTR naturalLanguage attributes-natural-language en
  ATTR uri printer-uri $uri
  ATTR integer job-id $job
  ATTR keyword requested-attributes all
}
)");
  }

  QString path(const char* name) const {
    return QString::fromStdString((dir.path() / name).string());
  }

  // The documents the scheduler was sent so far, oldest first.
  QStringList sentDocuments() const {
    return QDir(spool).entryList({"d*-001"}, QDir::Files, QDir::Name);
  }

  // One attribute of a job as the scheduler holds it ("two-sided-long-edge"), or empty.
  QString jobAttribute(int job, const QString& name) const {
    const QString out = runProcess("ipptool", {"-tv", "-d", "job=" + QString::number(job),
                                               schedulerUri(), path("job.test")})
                            .out;
    const QRegularExpression line("\\n\\s*" + QRegularExpression::escape(name) +
                                  " \\([^)]*\\) = ([^\\n]*)");
    return line.match(out).captured(1).trimmed();
  }

  // Runs foliora-print and returns the job it made: its number and the document it sent.
  struct Sent {
    testsupport::ProcessResult result;
    int job = 0;
    QString document;
  };
  Sent print(const QStringList& args) {
    const QStringList before = sentDocuments();
    Sent sent{runProcess(FOLIORA_PRINT_PATH, args), 0, {}};
    for (const QString& name : sentDocuments()) {
      if (before.contains(name)) continue;
      sent.job = name.mid(1, name.indexOf('-') - 1).toInt();
      sent.document = spool + "/" + name;
    }
    return sent;
  }

  QString book(int lines) {
    return QString::fromStdString(dir.write("book.txt", testsupport::numberedLines(lines)));
  }

  testsupport::TempDir dir;
  QString spool;
};

TEST_F(TwoSidedThroughCups, EachPrinterGetsTheEdgeItOffersAndTheBacksTurnedWhereTheFlipNeedsIt) {
  struct Case {
    const char* name;
    const char* printer;
    QStringList args;
    const char* sides;   // what the job asks of the printer
    const char* seen;    // each sheet side of the document: upright (u) or turned (t)
    const char* copies;  // empty where the job leaves the number to the queue: one
  };
  const Case cases[] = {
      {"a driver with both edges", "Booklet", {}, "two-sided-short-edge", "uuuu", ""},
      {"a driverless printer with both edges", "BothEdges", {}, "two-sided-short-edge", "uuuu", ""},
      {"a driverless printer with the long edge only",
       "LongEdge",
       {},
       "two-sided-long-edge",
       "utut",
       ""},
      {"the long edge, on a driver that turns the backs itself",
       "LongEdge",
       {"--turn-backs", "no"},
       "two-sided-long-edge",
       "uuuu",
       ""},
      {"the long edge asked of a driver that announces both",
       "Booklet",
       {"--flip", "long"},
       "two-sided-long-edge",
       "utut",
       ""},
      {"two copies", "Booklet", {"--copies", "2"}, "two-sided-short-edge", "uuuu", "2"},
  };
  // Eight pages: two sheets.
  const QString bookPath = book(200);
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const Sent sent = print(QStringList{bookPath, "--print", "--printer", row.printer} + row.args);
    ASSERT_EQ(sent.result.status, 0) << sent.result.err.toStdString();
    EXPECT_EQ(sent.result.err, "");
    ASSERT_FALSE(sent.document.isEmpty()) << "no document was sent";
    EXPECT_EQ(jobAttribute(sent.job, "sides"), row.sides);
    EXPECT_EQ(jobAttribute(sent.job, "copies"), row.copies);
    EXPECT_EQ(testsupport::headerEdges(sent.document), row.seen);
  }
  // The driverless printer gets the document on its portrait paper, each sheet side turned
  // the same quarter, once it has taken all of it.
  const QDir kept(qEnvironmentVariable("FOLIORA_IPP_BOTHEDGES"));
  EXPECT_TRUE(waitFor([&] {
    const QStringList files = kept.entryList({"*.pdf"}, QDir::Files, QDir::Name);
    return !files.isEmpty() && testsupport::headerEdges(kept.filePath(files.first())) == "rrrr";
  })) << "the printer kept no copy of the document with its sides turned alike";
}

TEST_F(TwoSidedThroughCups, TheTestSheetTurnsItsBackWhereTheBookletWould) {
  const Sent sent = print({"--test-sheet", "--printer", "LongEdge"});
  ASSERT_EQ(sent.result.status, 0) << sent.result.err.toStdString();
  EXPECT_EQ(sent.result.err,
            "foliora-print: the test sheet was sent two-sided on the long edge, backs turned. "
            "Where its back's arrows point down while the front's point up, print it again with "
            "--turn-backs no\n");
  EXPECT_EQ(jobAttribute(sent.job, "sides"), "two-sided-long-edge");
  const testsupport::PdfText pdf = readPdf(sent.document);
  ASSERT_EQ(testsupport::pagesWithWords(pdf), 2);
  EXPECT_TRUE(testsupport::textOn(pdf, 1).contains("sheet 1 front"));
  EXPECT_TRUE(testsupport::textOn(pdf, 2).contains("sheet 1 back"));
}

TEST_F(TwoSidedThroughCups, AOneSidedPrinterIsRefusedAWholeBookletBeforeAnythingIsSent) {
  const QString bookPath = book(200);
  for (const QStringList& asked : {QStringList{bookPath, "--print"}, QStringList{"--test-sheet"}}) {
    const Sent sent = print(asked + QStringList{"--printer", "OneSided"});
    EXPECT_EQ(sent.result.status, 1);
    const QString what = asked[0] == "--test-sheet" ? "test sheet" : "booklet";
    const QString command = asked[0] == "--test-sheet" ? "foliora-print --test-sheet"
                                                       : "foliora-print " + bookPath + " --print";
    EXPECT_EQ(sent.result.err,
              "foliora-print: The printer \"OneSided\" cannot print on both sides of a sheet; "
              "nothing was sent. Print the " +
                  what + " in two passes:\n  1. " + command +
                  " --printer OneSided --sides fronts\n  2. Take the printed sheets out without "
                  "changing their order, turn the whole stack over by flipping it top edge to "
                  "bottom edge (the short edge), and put it back in the paper tray.\n  3. " +
                  command + " --printer OneSided --sides backs\n");
    EXPECT_TRUE(sent.document.isEmpty()) << "a job was sent";
  }
  // Each pass is one side of each sheet, and the fronts pass says how to put the stack back.
  const Sent fronts = print({bookPath, "--print", "--printer", "OneSided", "--sides", "fronts"});
  EXPECT_EQ(fronts.result.status, 0);
  EXPECT_EQ(jobAttribute(fronts.job, "sides"), "one-sided");
  EXPECT_TRUE(fronts.result.err.contains("turn the whole stack over"))
      << fronts.result.err.toStdString();
}

TEST_F(TwoSidedThroughCups, TheBacksPassFollowsHowThePrinterStacksItsSheets) {
  struct Case {
    const char* name;
    const char* printer;
    QStringList args;
    const char* firstHeaders;  // the page numbers of the first sheet side of the backs pass
  };
  // Sixteen pages: the backs hold pages 2, 4, 6 and 8 on their right-hand side.
  const Case cases[] = {
      {"face down: in order", "Booklet", {}, "2 15"},
      {"face up: last one first", "FaceUp", {}, "8 9"},
      {"face down, reversed when asked", "Booklet", {"--reverse"}, "8 9"},
  };
  const QString bookPath = book(450);
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const Sent sent = print(
        QStringList{bookPath, "--print", "--printer", row.printer, "--sides", "backs"} + row.args);
    ASSERT_EQ(sent.result.status, 0) << sent.result.err.toStdString();
    const testsupport::PdfText pdf = readPdf(sent.document);
    ASSERT_EQ(testsupport::pagesWithWords(pdf), 4);
    EXPECT_EQ(testsupport::headersOn(pdf, 1).join(' '), row.firstHeaders);
  }
  // The fronts pass on a face-up printer says to put the stack back without turning it over.
  const Sent fronts = print({bookPath, "--print", "--printer", "FaceUp", "--sides", "fronts"});
  EXPECT_TRUE(fronts.result.err.contains("without turning them over"))
      << fronts.result.err.toStdString();
}

TEST_F(TwoSidedThroughCups, ASchedulerThatNeverAnswersIsGivenUpOnWithItsNameAndTheReason) {
  const std::string socket = (dir.path() / "silent.sock").string();
  // Takes the connection and never answers.
  const testsupport::SchedulerSocket silent(socket);
  ASSERT_TRUE(silent.listening());
  const QString bookPath = book(20);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("CUPS_SERVER", QString::fromStdString(socket));

  // Stopped while it waits: the signal's end, and the signal's reason.
  QProcess stopped;
  stopped.setProcessEnvironment(environment);
  stopped.start(FOLIORA_PRINT_PATH, {bookPath, "--print"});
  ASSERT_TRUE(stopped.waitForStarted());
  ASSERT_TRUE(silent.connected());
  stopped.terminate();
  ASSERT_TRUE(stopped.waitForFinished(30000));
  EXPECT_EQ(stopped.exitStatus(), QProcess::CrashExit);
  EXPECT_EQ(QString::fromUtf8(stopped.readAllStandardError()),
            "foliora-print: Stopped by SIGTERM while waiting for the print scheduler at " +
                QString::fromStdString(socket) + " to name its default printer\n");

  // Left to wait: given up on after the answer's time, with exit status 1.
  QProcess waiting;
  waiting.setProcessEnvironment(environment);
  waiting.start(FOLIORA_PRINT_PATH, {bookPath, "--print"});
  ASSERT_TRUE(waiting.waitForFinished(180000));
  EXPECT_EQ(waiting.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(waiting.exitCode(), 1);
  EXPECT_EQ(QString::fromUtf8(waiting.readAllStandardError()),
            "foliora-print: The print scheduler at " + QString::fromStdString(socket) +
                " did not name its default printer within 60 s\n");
}

}  // namespace
