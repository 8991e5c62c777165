// Prints through a real CUPS scheduler (see with-private-cups.sh), whose default queue
// writes each job to the file FOLIORA_CUPS_OUTPUT names, and reads the jobs back.
#include <cups/cups.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include "app/foliora_setup.h"
#include "printing/system_printer.h"
#include "tests/support/books.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/process.h"
#include "tests/support/scheduler_socket.h"
#include "tests/support/temp_dir.h"
#include "tests/support/widgets.h"
#include "toolkit/clock.h"

namespace {

// A word of `pdftotext -bbox`, in points from the page's top-left corner.
struct Word {
  double xMin, yMin, xMax, yMax;
  QString text;
};

QList<Word> wordsOn(const QString& pdf, int page) {
  const QString html = testsupport::runProcess("pdftotext", {"-bbox", "-f", QString::number(page),
                                                             "-l", QString::number(page), pdf, "-"})
                           .out;
  static const QRegularExpression wordTag(
      R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  QList<Word> words;
  for (auto it = wordTag.globalMatch(html); it.hasNext();) {
    const auto m = it.next();
    words << Word{m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                  m.captured(4).toDouble(), m.captured(5)};
  }
  return words;
}

// Runs foliora-print with more variables in its environment.
testsupport::ProcessResult runFolioraPrint(const QStringList& args,
                                           const QStringList& environment = {}) {
  QProcess process;
  QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
  for (const QString& setting : environment) {
    variables.insert(setting.section('=', 0, 0), setting.section('=', 1));
  }
  process.setProcessEnvironment(variables);
  process.start(FOLIORA_PRINT_PATH, args);
  if (!process.waitForFinished(120000)) process.kill();
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          QString::fromUtf8(process.readAllStandardOutput()),
          QString::fromUtf8(process.readAllStandardError())};
}

// A scheduler that fails every request it is sent: each connection is answered with an HTTP
// server error and closed, until the scheduler goes.
class FailingScheduler {
 public:
  explicit FailingScheduler(const std::string& path) : socket_(path) {
    if (!socket_.listening()) return;
    answering_ = std::thread([this] {
      while (!stop_) {
        if (!socket_.connected(50)) continue;
        const int client = ::accept(socket_.fd(), nullptr, nullptr);
        if (client < 0) continue;
        char request[65536];
        pollfd sent{client, POLLIN, 0};
        if (::poll(&sent, 1, 5000) == 1) (void)!::read(client, request, sizeof request);
        static constexpr char kAnswer[] =
            "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        (void)!::write(client, kAnswer, sizeof kAnswer - 1);
        ::close(client);
      }
    });
  }
  ~FailingScheduler() {
    stop_ = true;
    if (answering_.joinable()) answering_.join();
  }
  bool listening() const { return socket_.listening(); }

 private:
  testsupport::SchedulerSocket socket_;
  std::atomic<bool> stop_ = false;
  std::thread answering_;
};

bool queueEmpty(const QString& queue = {}) {
  QStringList args{"-o"};
  if (!queue.isEmpty()) args << queue;
  return testsupport::runProcess("lpstat", args).out.trimmed().isEmpty();
}

class PrintingThroughCups : public testing::Test {
 protected:
  void SetUp() override {
    output = qEnvironmentVariable("FOLIORA_CUPS_OUTPUT");
    ASSERT_FALSE(output.isEmpty()) << "run under with-private-cups.sh";
    QFile::remove(output);
  }

  void waitUntilNoJobIsLeft() {
    EXPECT_TRUE(QTest::qWaitFor([] { return queueEmpty(); }, 30000)) << "a job did not finish";
  }

  // Waits until the scheduler has no job left, then returns the text of the job's file,
  // one PDF page a string with runs of spaces folded.
  QStringList printedPages() {
    waitUntilNoJobIsLeft();
    EXPECT_TRUE(QFile::exists(output));
    const QString text = testsupport::runProcess("pdftotext", {"-layout", output, "-"}).out;
    QStringList pages = text.split('\f');
    if (!pages.isEmpty() && pages.constLast().trimmed().isEmpty()) pages.removeLast();
    for (QString& page : pages) page = page.simplified();
    return pages;
  }

  // The queue's A4 paper keeps 18 points clear left and right and 36 at top and bottom.
  // The printer turns the landscape sheet side a quarter: its top runs along the paper's
  // left edge and its left along the paper's bottom. The header of the left column must
  // stand 250 twips (12.5 points) inside that printable area both ways.
  void expectLeftColumnInsideThePrintableArea(int page) {
    // Of the two headers, the left column's is nearer the paper's bottom.
    const QList<Word> words = wordsOn(output, page);
    const Word* header = nullptr;
    for (const Word& word : words) {
      if (word.text == "Page" && (!header || word.yMax > header->yMax)) header = &word;
    }
    ASSERT_TRUE(header);
    EXPECT_NEAR(header->xMin, 18 + 12.5, 0.3);        // the row's top, below the top margin
    EXPECT_NEAR(842 - header->yMax, 36 + 12.5, 0.3);  // the text's start, right of the left one
  }

  QString book(const std::string& text) {
    return QString::fromStdString(dir.write("book.txt", text));
  }

  testsupport::TempDir dir;
  QString output;
};

TEST_F(PrintingThroughCups, PrintThisPagePrintsTheSheetSideOnTheDefaultPrinter) {
  testsupport::FakeDialogs dialogs;
  FolioraSetup window(dialogs, toolkit::systemClock());  // the real default printer
  dialogs.fileAnswers.push_back(book("Hello\r\n"));
  window.findChild<QAction*>("mnuLoadTextFile")->trigger();
  window.findChild<QAction*>("mnuPrintPages")->trigger();
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_EQ(printedPages(), QStringList({"Page 4 Page 1 Hello"}));
  expectLeftColumnInsideThePrintableArea(1);
}

TEST_F(PrintingThroughCups, FolioraPrintSendsTheWholeBookletAsOneJob) {
  const auto result = runFolioraPrint({book(testsupport::numberedLines(140, "line")), "--print"});
  ASSERT_EQ(result.status, 0) << result.err.toStdString();
  EXPECT_EQ(result.err, "");
  const QStringList pages = printedPages();
  ASSERT_EQ(pages.size(), 4);
  EXPECT_TRUE(pages[0].startsWith("Page 8 Page 1 line1 ")) << pages[0].toStdString();
  EXPECT_TRUE(pages[1].startsWith("Page 2 Page 7 line35 ")) << pages[1].toStdString();
  EXPECT_TRUE(pages[2].startsWith("Page 6 Page 3 ")) << pages[2].toStdString();
  EXPECT_TRUE(pages[3].startsWith("Page 4 Page 5 line103 line137 ")) << pages[3].toStdString();
  expectLeftColumnInsideThePrintableArea(1);
  expectLeftColumnInsideThePrintableArea(4);
}

// One row a cause: what foliora-print --print says (after "foliora-print: ") with its exit
// status, and what Print This Page shows, on the same printer.
struct FailureCase {
  const char* name;
  const char* server;   // the scheduler to ask; null for the private one
  const char* printer;  // empty for the default printer
  const char* chosen;   // the default the user chose (PRINTER); null for the scheduler's
  int status;
  const char* said;
  const char* shown;
  bool beforeTheBook;  // said before the book is even read
};

TEST_F(PrintingThroughCups, PrintFailuresAreSaidAlikeByBothCommands) {
  // A scheduler that fails is not one without printers.
  const std::string failing = (dir.path() / "failing.sock").string();
  const FailingScheduler failingScheduler(failing);
  ASSERT_TRUE(failingScheduler.listening());
  const std::string failed =
      "The print scheduler at " + failing + " could not list its printers: Internal Server Error";
  const std::string failedShown = "Nothing was printed: " + failed + ".";
  const FailureCase cases[] = {
      {"no scheduler", "/nonexistent/cups.sock", "", nullptr, 1,
       "No print scheduler answers at /nonexistent/cups.sock",
       "Nothing was printed: No print scheduler answers at /nonexistent/cups.sock.", true},
      {"scheduler fails", failing.c_str(), "", nullptr, 1, failed.c_str(), failedShown.c_str(),
       true},
      {"default printer unknown", nullptr, "", "Gone", 1,
       "The default printer \"Gone\" is not known to the print scheduler",
       "Nothing was printed: The default printer \"Gone\" is not known to the print scheduler.",
       true},
      {"unknown printer", nullptr, "Nowhere", nullptr, 1, "No printer is named \"Nowhere\"",
       "Nothing was printed: No printer is named \"Nowhere\".", true},
      {"queue refuses jobs", nullptr, "Refusing", nullptr, 1,
       "The printer \"Refusing\" refused the job: Destination \"Refusing\" is not accepting "
       "jobs; its reason: \"Out of paper until Monday\"",
       "Nothing was printed: The printer \"Refusing\" refused the job: Destination "
       "\"Refusing\" is not accepting jobs; its reason: \"Out of paper until Monday\".",
       false},
      {"queue paused", nullptr, "Paused", nullptr, 0,
       "The printer \"Paused\" is paused: the job waits in its queue until it is resumed",
       "The printer \"Paused\" is paused: the job waits in its queue until it is resumed.", false},
  };
  const QString bookPath = book("Hello\n");
  for (const FailureCase& row : cases) {
    SCOPED_TRACE(row.name);
    QStringList args{bookPath, "--print"};
    if (*row.printer) args << "--printer" << row.printer;
    QStringList environment;
    if (row.server) environment << QStringLiteral("CUPS_SERVER=") + row.server;
    if (row.chosen) environment << QStringLiteral("PRINTER=") + row.chosen;
    const auto result = runFolioraPrint(args, environment);
    EXPECT_EQ(result.status, row.status);
    EXPECT_EQ(result.err, QStringLiteral("foliora-print: %1\n").arg(row.said));
    if (row.beforeTheBook) {
      args[0] = dir.path().c_str() + QStringLiteral("/no-such-book.txt");
      EXPECT_EQ(runFolioraPrint(args, environment).err, result.err);
    }

    testsupport::FakeDialogs dialogs;
    const QString printer = QString::fromUtf8(row.printer);
    FolioraSetup window(dialogs, toolkit::systemClock(),
                        [printer] { return std::make_unique<printing::SystemPrinter>(printer); });
    dialogs.fileAnswers.push_back(bookPath);
    window.findChild<QAction*>("mnuLoadTextFile")->trigger();
    if (row.server) cupsSetServer(row.server);
    if (row.chosen) qputenv("PRINTER", row.chosen);
    window.findChild<QAction*>("mnuPrintPages")->trigger();
    cupsSetServer(nullptr);
    qunsetenv("PRINTER");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, row.shown);

    if (row.status == 0) {
      // Both jobs wait in the paused queue.
      EXPECT_EQ(testsupport::runProcess("lpstat", {"-o", row.printer}).out.count('\n'), 2);
      testsupport::runProcess("cancel", {"-a", row.printer});
    }
  }
  EXPECT_FALSE(QFile::exists(output));
}

TEST_F(PrintingThroughCups, AJobStoppedHalfwayIsCancelledAndLeavesNothing) {
  // foliora-print is stopped once its job is under way; the job is cancelled and nothing
  // is left in the temporary folder. The book is long enough that the job is still being
  // sent when the stop comes, with other tests running beside this one too (a million lines
  // once were not: sent in a few tenths of a second, they were whole before the stop).
  const testsupport::TempDir temporary;
  QProcess process;
  QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
  variables.insert("TMPDIR", temporary.path().c_str());
  process.setProcessEnvironment(variables);
  process.start(FOLIORA_PRINT_PATH, {book(testsupport::numberedLines(3000000, "line")), "--print"});
  ASSERT_TRUE(QTest::qWaitFor([] { return !queueEmpty(); }, 30000)) << "no job was made";
  process.terminate();
  ASSERT_TRUE(process.waitForFinished(30000));
  EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);  // ended by the signal
  waitUntilNoJobIsLeft();
  EXPECT_FALSE(QFile::exists(output));
  EXPECT_TRUE(QDir(temporary.path().c_str()).isEmpty());

  // Print This Page abandons its document the same way when the printer fails.
  printing::SystemPrinter printer;
  printer.FontName("Courier New");
  printer.FontSize(8.25);
  ASSERT_TRUE(printer.Print("Hello"));
  printer.KillDoc();
  waitUntilNoJobIsLeft();
  EXPECT_FALSE(QFile::exists(output));
}

}  // namespace
