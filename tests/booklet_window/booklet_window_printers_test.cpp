// The booklet window and its printers: the scheduler asked off the window's thread, what each
// printer offers and what the user chose for it, and the test sheet.
#include <QCheckBox>
#include <QLabel>
#include <QSemaphore>
#include <QSettings>
#include <QStandardItemModel>

#include "tests/booklet_window/booklet_window_fixture.h"

namespace {

// The sheet sides of a test sheet's document, in order, each by the label both of its pages
// show: "sheet 1 front", "sheet 1 back".
QStringList testSheetLabels(const testsupport::FakePrintTargets::Job& job) {
  static const QRegularExpression label(QStringLiteral("^Print (sheet \\d (front|back))$"));
  QStringList labels{QString()};
  for (const QString& operation : job.record->printed()) {
    if (operation == "NewPage") labels << QString();
    const auto found = label.match(operation);
    if (!found.hasMatch()) continue;
    if (labels.last().isEmpty()) {
      labels.last() = found.captured(1);
    } else {
      EXPECT_EQ(labels.last(), found.captured(1)) << "the two pages of one side differ";
    }
  }
  return labels;
}

TEST_F(BookletWindowTest, ASchedulerThatTakesItsTimeLeavesTheWindowFreeAndSaysItIsAsked) {
  loadBook(testsupport::numberedLines(520));
  QSemaphore answer;
  // Held back at most a minute, so that a failing test still ends.
  targets.onAsk = [&] { answer.tryAcquire(1, 60000); };
  menuEntry("mnuPrintBooklet")->trigger();
  BookletWindow& shown = *existingBooklet();
  auto* printers = testsupport::child<QComboBox>(&shown, "cboPrinter");
  EXPECT_EQ(printers->currentText(), "Asking the print scheduler…");
  EXPECT_EQ(testsupport::child<QLabel>(&shown, "lblStatus")->text(), "Asking the print scheduler…");
  EXPECT_FALSE(testsupport::child<QPushButton>(&shown, "cmdPrint")->isEnabled());
  EXPECT_FALSE(testsupport::child<QPushButton>(&shown, "cmdTestSheet")->isEnabled());
  // The window answers meanwhile: the preview turns to the next sheet and draws it.
  QTest::mouseClick(testsupport::child<QPushButton>(&shown, "cmdNextSheet"), Qt::LeftButton);
  EXPECT_EQ(shown.pagesShown(), QList<int>({3, 4}));
  EXPECT_TRUE(QTest::qWaitFor([&] { return shown.isPreviewShown(); }, 60000));
  EXPECT_TRUE(shown.isAskingScheduler());

  answer.release(100);  // the list, then the default printer's description
  testsupport::settle(&shown);
  targets.onAsk = nullptr;
  while (answer.tryAcquire()) {
  }
  EXPECT_EQ(printers->count(), 2);
  EXPECT_EQ(printers->currentText(), "Simplex");
  EXPECT_EQ(testsupport::child<QLabel>(&shown, "lblStatus")->text(), "");
  ASSERT_TRUE(testsupport::child<QPushButton>(&shown, "cmdPrint")->isEnabled());

  // A job the scheduler takes its time to take leaves the window free as well, and Cancel
  // withdraws it once it is there.
  targets.onAsk = [&] { answer.tryAcquire(1, 60000); };
  QTest::mouseClick(testsupport::child<QPushButton>(&shown, "cmdPrint"), Qt::LeftButton);
  EXPECT_TRUE(shown.isBusy());
  QTest::mouseClick(testsupport::child<QPushButton>(&shown, "cmdPreviousSheet"), Qt::LeftButton);
  EXPECT_EQ(shown.pagesShown(), QList<int>({1, 2}));
  QTest::mouseClick(testsupport::child<QPushButton>(&shown, "cmdCancelJob"), Qt::LeftButton);
  answer.release();
  testsupport::settle(&shown);
  targets.onAsk = nullptr;
  EXPECT_EQ(testsupport::child<QLabel>(&shown, "lblStatus")->text(),
            "Cancelled: nothing was printed.");
  ASSERT_EQ(targets.jobs.size(), 1u);
  EXPECT_EQ(targets.jobs[0].record->printed(), QStringList({"KillDoc"}));
}

// A PDF saved while the window still asks: the printer's answer, whether it comes while the
// PDF is made or after, is taken in when the save ends, and leaves what the save said.
TEST_F(BookletWindowTest, AnswersThatComeDuringASaveAreTakenInAndLeaveItsReport) {
  const QString book = loadBook(testsupport::numberedLines(520), "Held.txt");
  const QString saved = QFileInfo(book).dir().filePath("Held.pdf");
  QSemaphore answer;
  targets.onAsk = [&] { answer.tryAcquire(1, 60000); };
  menuEntry("mnuPrintBooklet")->trigger();
  BookletWindow& shown = *existingBooklet();
  ASSERT_TRUE(shown.isAskingScheduler());
  bookletDialogs.saveAnswer = saved;
  QTest::mouseClick(testsupport::child<QPushButton>(&shown, "cmdSavePdf"), Qt::LeftButton);
  answer.release(100);
  testsupport::settle(&shown);
  targets.onAsk = nullptr;
  while (answer.tryAcquire()) {
  }
  EXPECT_EQ(testsupport::child<QLabel>(&shown, "lblStatus")->text(),
            "10 sheet sides were saved in \"" + saved + "\".");
  EXPECT_EQ(testsupport::child<QComboBox>(&shown, "cboPrinter")->currentText(), "Simplex");
  EXPECT_TRUE(testsupport::child<QPushButton>(&shown, "cmdPrint")->isEnabled());
}

TEST_F(BookletWindowTest, APrinterIsAskedAgainEachTimeTheWindowOpensAndMayHaveGainedAnEdge) {
  auto* twoSided = control<QComboBox>("cboTwoSided");
  EXPECT_EQ(twoSided->currentIndex(), 1);  // Simplex: Manual
  targets.facts["Simplex"].duplex = {false, true};
  booklet().close();
  booklet();
  EXPECT_EQ(twoSided->currentIndex(), 0);  // Automatic, on the edge it now offers
  EXPECT_EQ(control<QComboBox>("cboTurnOn")->currentIndex(), 1);
  EXPECT_TRUE(control<QCheckBox>("chkTurnBacks")->isChecked());
  EXPECT_TRUE(qobject_cast<QStandardItemModel*>(twoSided->model())->item(0)->isEnabled());
  EXPECT_EQ(targets.described.count("Simplex/"), 2);
}

// What the user chooses unlike a printer's offer is kept for that printer, across runs of
// the program; set back to the offer, it is forgotten.
TEST_F(BookletWindowTest, TurnOnAndTurnTheBacksAreKeptForEachPrinterAcrossRuns) {
  targets.list = {{"Duplex", "LongEdge"}, "Duplex", {}};
  choose("cboPrinter", "LongEdge");
  auto* turnOn = control<QComboBox>("cboTurnOn");
  ASSERT_EQ(turnOn->currentIndex(), 1);
  // As the user does it: the keyboard on the list, a click on the check box.
  QTest::keyClick(turnOn, Qt::Key_Up);
  ASSERT_EQ(turnOn->currentIndex(), 0);
  EXPECT_FALSE(control<QCheckBox>("chkTurnBacks")->isChecked());
  control<QCheckBox>("chkTurnBacks")->click();

  window = std::make_unique<FolioraSetup>(dialogs, toolkit::systemClock(),
                                          FolioraSetup::PrinterFactory{},
                                          BookletWindow::Services{&targets, &bookletDialogs});
  loadBook("Hello\n");
  EXPECT_EQ(control<QComboBox>("cboPrinter")->currentText(), "Duplex");
  EXPECT_EQ(control<QComboBox>("cboTurnOn")->currentIndex(), 0);  // Duplex keeps its offer
  EXPECT_FALSE(control<QCheckBox>("chkTurnBacks")->isChecked());
  choose("cboPrinter", "LongEdge");
  EXPECT_EQ(control<QComboBox>("cboTurnOn")->currentIndex(), 0);
  EXPECT_TRUE(control<QCheckBox>("chkTurnBacks")->isChecked());
  click("cmdPrint");
  ASSERT_EQ(targets.jobs.size(), 1u);
  EXPECT_EQ(targets.jobs[0].options.edge, booklet::Edge::Short);

  QTest::keyClick(control<QComboBox>("cboTurnOn"), Qt::Key_Down);  // back to the long edge
  EXPECT_TRUE(control<QCheckBox>("chkTurnBacks")->isChecked());
  QSettings kept;
  kept.beginGroup("printers");
  EXPECT_TRUE(kept.allKeys().isEmpty()) << kept.allKeys().join(", ").toStdString();
}

TEST_F(BookletWindowTest, ATestSheetIsOneSheetWithTheSettingsOrTwoLabelledSheetsInTwoPasses) {
  loadBook(testsupport::numberedLines(520));
  targets.list = {{"Duplex", "LongEdge", "Simplex"}, "Duplex", {}};
  control<QSpinBox>("spnCopies")->setValue(3);
  bookletDialogs.reverseAnswer = true;
  struct Case {
    const char* printer;
    QList<QStringList> jobs;  // each job's sheet labels
    booklet::Edge edge;
    QString said;
  };
  const QString turnThem = QStringLiteral(
      ". Where its back's arrows point down while the front's point up, change \"Turn the "
      "backs\" and print it again.");
  const Case cases[] = {
      {"Duplex",
       {{"sheet 1 front", "sheet 1 back"}},
       booklet::Edge::Short,
       "The test sheet was sent to \"Duplex\": two-sided on the short edge, backs not turned" +
           turnThem},
      {"LongEdge",
       {{"sheet 1 front", "sheet 1 back"}},
       booklet::Edge::Long,
       "The test sheet was sent to \"LongEdge\": two-sided on the long edge, backs turned" +
           turnThem},
      // In two passes, the backs in the reverse order the question was answered with.
      {"Simplex",
       {{"sheet 1 front", "sheet 2 front"}, {"sheet 2 back", "sheet 1 back"}},
       booklet::Edge::Short,
       "The backs of the test sheets were sent to \"Simplex\". Sheet 1's back belongs on sheet "
       "1's front; where it came out on sheet 2's, print the backs in reverse order."},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.printer);
    targets.jobs.clear();
    choose("cboPrinter", row.printer);
    click("cmdTestSheet");
    ASSERT_EQ(targets.jobs.size(), std::size_t(row.jobs.size()));
    for (qsizetype i = 0; i < row.jobs.size(); ++i) {
      const auto& job = targets.jobs[std::size_t(i)];
      EXPECT_EQ(testSheetLabels(job), row.jobs[i]);
      EXPECT_EQ(job.title, "Foliora test sheet");
      EXPECT_EQ(job.options.copies, 1);
      EXPECT_EQ(job.options.twoSided, row.jobs.size() == 1);
      EXPECT_EQ(job.options.edge, row.edge);
      EXPECT_EQ(job.record->printed().constLast(), "EndDoc");
    }
    EXPECT_EQ(control<QLabel>("lblStatus")->text(), row.said);
  }
  ASSERT_EQ(bookletDialogs.backsQuestions.size(), 1);
  EXPECT_TRUE(dialogs.messages.empty());
}

}  // namespace
