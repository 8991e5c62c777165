// The booklet window's jobs through a real CUPS scheduler (see with-private-cups.sh), whose
// default queue "Booklet" writes each job to the file FOLIORA_CUPS_OUTPUT names.
#include <cups/cups.h>

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTimer>

#include "tests/booklet_window/booklet_window_fixture.h"
#include "tests/support/process.h"

namespace {

bool queueEmpty() { return testsupport::runProcess("lpstat", {"-o"}).out.trimmed().isEmpty(); }

// The window with the system's printers; only its own questions answer from a script.
class BookletWindowThroughCups : public testing::Test {
 protected:
  void SetUp() override {
    output = qEnvironmentVariable("FOLIORA_CUPS_OUTPUT");
    ASSERT_FALSE(output.isEmpty()) << "run under with-private-cups.sh";
    QFile::remove(output);
    window = std::make_unique<FolioraSetup>(dialogs, toolkit::systemClock(),
                                            FolioraSetup::PrinterFactory{},
                                            BookletWindow::Services{nullptr, &bookletDialogs});
  }
  void TearDown() override { cupsSetServer(nullptr); }

  void loadBook(const std::string& text) {
    dialogs.fileAnswers << QString::fromStdString(dir.write("book.txt", text));
    window->findChild<QAction*>("mnuLoadTextFile")->trigger();
  }
  BookletWindow& booklet() {
    return testsupport::openBooklet(*window->findChild<QAction*>("mnuPrintBooklet"));
  }
  void choose(const char* list, const QString& text) {
    testsupport::choose(booklet(), list, text);
  }
  template <class Widget>
  Widget* control(const char* name) {
    return testsupport::child<Widget>(&booklet(), name);
  }
  void click(const char* name) {
    QTest::mouseClick(control<QPushButton>(name), Qt::LeftButton);
    testsupport::settle(&booklet());
  }

  // Waits until the scheduler has no job left, then returns the headers of each printed
  // sheet side, "8|1" for page 8 beside page 1, and removes the job's file.
  QStringList printedSheetSides() {
    EXPECT_TRUE(QTest::qWaitFor(queueEmpty, 30000)) << "a job did not finish";
    const QString text = testsupport::runProcess("pdftotext", {"-layout", output, "-"}).out;
    QFile::remove(output);
    QStringList sides;
    static const QRegularExpression header(QStringLiteral("Page +(\\d+)"));
    for (const QString& page : text.split('\f')) {
      QStringList numbers;
      for (auto it = header.globalMatch(page); it.hasNext();) numbers << it.next().captured(1);
      if (!numbers.isEmpty()) sides << numbers.join('|');
    }
    return sides;
  }

  testsupport::TempDir dir;
  testsupport::FakeDialogs dialogs;
  testsupport::FakeBookletDialogs bookletDialogs;
  std::unique_ptr<FolioraSetup> window;
  QString output;
};

// T = 20 in signatures of two sheets: pages 1–8, 9–16 and 17–20.
const QStringList kSheetSides = {"8|1",   "2|7",   "6|3",   "4|5",   "16|9",
                                 "10|15", "14|11", "12|13", "20|17", "18|19"};

TEST_F(BookletWindowThroughCups, TwoSidedIsOneJobOfEverySheetSideInSignatureOrder) {
  loadBook(testsupport::numberedLines(520));
  ASSERT_EQ(control<QComboBox>("cboPrinter")->currentText(), "Booklet");
  control<QSpinBox>("spnSheetsPerSignature")->setValue(2);
  control<QComboBox>("cboTwoSided")->setCurrentIndex(0);
  click("cmdPrint");
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_EQ(printedSheetSides(), kSheetSides);
  EXPECT_EQ(control<QLabel>("lblStatus")->text(), "10 sheet sides were sent to \"Booklet\".");
}

TEST_F(BookletWindowThroughCups, ManualPassesPrintTheFrontsThenTheBacks) {
  loadBook(testsupport::numberedLines(520));
  control<QSpinBox>("spnSheetsPerSignature")->setValue(2);
  control<QComboBox>("cboTwoSided")->setCurrentIndex(1);
  QStringList fronts;
  bookletDialogs.beforeAnswer = [&] { fronts = printedSheetSides(); };
  bookletDialogs.reverseAnswer = true;
  click("cmdPrint");
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_EQ(fronts, QStringList({"8|1", "6|3", "16|9", "14|11", "20|17"}));
  EXPECT_EQ(printedSheetSides(), QStringList({"18|19", "12|13", "10|15", "4|5", "2|7"}));
}

TEST_F(BookletWindowThroughCups, CancelWhileTheJobIsSentLeavesNoJob) {
  loadBook(testsupport::numberedLines(300000, "line"));
  control<QComboBox>("cboTwoSided")->setCurrentIndex(0);
  // Once the job is at the scheduler, Cancel is clicked between two sheet sides.
  QTimer watch;
  bool jobSeen = false;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (!jobSeen && !queueEmpty()) {
      jobSeen = true;
      QTest::mouseClick(control<QPushButton>("cmdCancelJob"), Qt::LeftButton);
    }
  });
  watch.start(50);
  click("cmdPrint");
  watch.stop();
  EXPECT_TRUE(jobSeen);
  EXPECT_TRUE(QTest::qWaitFor(queueEmpty, 30000));
  EXPECT_FALSE(QFile::exists(output));
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_EQ(control<QLabel>("lblStatus")->text(), "Cancelled: nothing was printed.");
}

struct FailureCase {
  const char* name;
  const char* printer;
  const char* shown;
};

TEST_F(BookletWindowThroughCups, EachFailureShowsTheTextFolioraPrintSays) {
  loadBook("Hello\n");
  // A printer that goes away after the list was made.
  ASSERT_EQ(testsupport::runProcess("lpadmin", {"-p", "Gone", "-E", "-v", "file:/dev/null"}).status,
            0);
  auto* printers = control<QComboBox>("cboPrinter");
  const FailureCase cases[] = {
      {"printer removed", "Gone", "Nothing was printed: No printer is named \"Gone\"."},
      {"queue refuses jobs", "Refusing",
       "Nothing was printed: The printer \"Refusing\" refused the job: Destination "
       "\"Refusing\" is not accepting jobs; its reason: \"Out of paper until Monday\"."},
      {"queue paused", "Paused",
       "The printer \"Paused\" is paused: the job waits in its queue until it is resumed."},
      {"scheduler gone", "Booklet",
       "Nothing was printed: No print scheduler answers at /nonexistent/cups.sock."},
  };
  bookletDialogs.printBacksAnswer = false;
  for (const FailureCase& row : cases) {
    SCOPED_TRACE(row.name);
    dialogs.messages.clear();
    choose("cboPrinter", row.printer);
    ASSERT_EQ(printers->currentText(), row.printer);
    if (QString(row.printer) == "Gone") testsupport::runProcess("lpadmin", {"-x", "Gone"});
    // The job is made on a thread of its own, which takes the scheduler from the environment.
    const QByteArray scheduler = qgetenv("CUPS_SERVER");
    if (QString(row.name) == "scheduler gone") qputenv("CUPS_SERVER", "/nonexistent/cups.sock");
    click("cmdPrint");
    qputenv("CUPS_SERVER", scheduler);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, row.shown);
  }
  testsupport::runProcess("cancel", {"-a", "Paused"});
  EXPECT_FALSE(QFile::exists(output));
}

TEST_F(BookletWindowThroughCups, WithoutASchedulerThePrinterListSaysSo) {
  // The printers are asked for on threads of their own, which take the scheduler from the
  // environment.
  const QByteArray scheduler = qgetenv("CUPS_SERVER");
  qputenv("CUPS_SERVER", "/nonexistent/cups.sock");
  auto* printers = control<QComboBox>("cboPrinter");
  qputenv("CUPS_SERVER", scheduler);
  ASSERT_EQ(printers->count(), 1);
  EXPECT_EQ(printers->currentText(), "No print scheduler answers at /nonexistent/cups.sock");
  EXPECT_FALSE(control<QPushButton>("cmdPrint")->isEnabled());
}

}  // namespace
