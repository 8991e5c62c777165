// Prints through a real CUPS scheduler (see with-private-cups.sh), whose default queue
// writes each job to the file FOLIORA_CUPS_OUTPUT names, and reads the jobs back.
#include <QFile>
#include <QTest>

#include "app/foliora_setup.h"
#include "tests/support/books.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/widgets.h"
#include "toolkit/clock.h"

#include <QAction>

namespace {

class PrintingThroughCups : public testing::Test {
 protected:
  void SetUp() override {
    output = qEnvironmentVariable("FOLIORA_CUPS_OUTPUT");
    ASSERT_FALSE(output.isEmpty()) << "run under with-private-cups.sh";
    QFile::remove(output);
  }

  // Waits until the scheduler has no job left, then returns the text of the job's file,
  // one PDF page a string with runs of spaces folded.
  QStringList printedPages() {
    const bool done = QTest::qWaitFor(
        [] { return testsupport::runProcess("lpstat", {"-o"}).out.trimmed().isEmpty(); }, 30000);
    EXPECT_TRUE(done) << "the job did not finish";
    EXPECT_TRUE(QFile::exists(output));
    const QString text = testsupport::runProcess("pdftotext", {"-layout", output, "-"}).out;
    QStringList pages = text.split('\f');
    if (!pages.isEmpty() && pages.constLast().trimmed().isEmpty()) pages.removeLast();
    for (QString& page : pages) page = page.simplified();
    return pages;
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
}

TEST_F(PrintingThroughCups, FolioraPrintSendsTheWholeBookletAsOneJob) {
  const auto result = testsupport::runProcess(
      FOLIORA_PRINT_PATH, {book(testsupport::numberedLines(140, "line")), "--print"});
  ASSERT_EQ(result.status, 0) << result.err.toStdString();
  const QStringList pages = printedPages();
  ASSERT_EQ(pages.size(), 4);
  EXPECT_TRUE(pages[0].startsWith("Page 8 Page 1 line1 ")) << pages[0].toStdString();
  EXPECT_TRUE(pages[1].startsWith("Page 2 Page 7 line35 ")) << pages[1].toStdString();
  EXPECT_TRUE(pages[2].startsWith("Page 6 Page 3 ")) << pages[2].toStdString();
  EXPECT_TRUE(pages[3].startsWith("Page 4 Page 5 line103 line137 ")) << pages[3].toStdString();
}

TEST_F(PrintingThroughCups, RefusedJobsAreReportedInOneLine) {
  auto result = testsupport::runProcess(FOLIORA_PRINT_PATH,
                                        {book("a\n"), "--print", "--printer", "Refusing"});
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(result.err.startsWith("foliora-print: The printer \"Refusing\" refused the job: "))
      << result.err.toStdString();
  EXPECT_EQ(result.err.count('\n'), 1);

  result =
      testsupport::runProcess(FOLIORA_PRINT_PATH, {book("a\n"), "--print", "--printer", "Nowhere"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "foliora-print: No printer is named \"Nowhere\"\n");
}

}  // namespace
