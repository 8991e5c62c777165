#include <QAccessible>
#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QRegularExpression>
#include <QStandardItemModel>

#include "cli/command_line.h"
#include "tests/booklet_window/booklet_window_fixture.h"
#include "tests/support/accessible.h"
#include "tests/support/pdf_text.h"
#include "tests/support/process.h"

namespace {

// 520 lines fill 16 pages: a book of T = 20 pages, five sheets.
std::string twentyPageBook() { return testsupport::numberedLines(520); }

// The sheet sides of T = 20 with two sheets per signature (pages 1–8, 9–16 and 17–20), each
// as its header page numbers, left then right, in print order.
const QStringList kTwentyPagesInSignaturesOfTwo = {"8|1",   "2|7",   "6|3",   "4|5",   "16|9",
                                                   "10|15", "14|11", "12|13", "20|17", "18|19"};

QStringList everyOther(const QStringList& sides, int from) {
  QStringList kept;
  for (qsizetype i = from; i < sides.size(); i += 2) kept << sides[i];
  return kept;
}

QStringList reversed(QStringList list) {
  std::reverse(list.begin(), list.end());
  return list;
}

TEST_F(BookletWindowTest, TheTwoEntriesFollowPrintThisPageAndOpenOneWindow) {
  QStringList captions;
  for (QAction* action : window->menuBar()->actions()) captions << action->iconText();
  EXPECT_EQ(captions.mid(0, 7), QStringList({"Load Text File", "Print This Page", "Print Booklet…",
                                             "Save as PDF…", "Edit Pages", "Help", "About"}));
  BookletWindow& first = booklet();
  EXPECT_TRUE(first.isVisible());
  first.showMinimized();
  EXPECT_EQ(&booklet(), &first);  // the menu entry brings the same window back
  EXPECT_FALSE(first.isMinimized());
  ASSERT_TRUE(QTest::qWaitForWindowActive(&first));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_FALSE(first.isVisible());
}

TEST_F(BookletWindowTest, ThePrinterListOffersTheSchedulersPrintersWithTheDefaultChosen) {
  auto* printers = control<QComboBox>("cboPrinter");
  ASSERT_EQ(printers->count(), 2);
  EXPECT_EQ(printers->currentText(), "Simplex");
  // Simplex prints one side: only the manual passes are offered.
  auto* twoSided = control<QComboBox>("cboTwoSided");
  EXPECT_EQ(twoSided->currentIndex(), 1);
  EXPECT_FALSE(qobject_cast<QStandardItemModel*>(twoSided->model())->item(0)->isEnabled());
  EXPECT_EQ(control<QComboBox>("cboPaper")->itemText(0), "The printer's paper (A4)");

  choose("cboPrinter", "Duplex");
  EXPECT_EQ(twoSided->currentIndex(), 0);
  EXPECT_EQ(control<QComboBox>("cboPaper")->itemText(0), "The printer's paper (Letter)");
  EXPECT_NEAR(booklet().pageArea().width, 792, 0.1);  // Letter, landscape

  // Manual, chosen on a printer that could turn the sheets, stays through a change of paper
  // and a new showing of the window.
  twoSided->setCurrentIndex(1);
  choose("cboPaper", "A5");
  EXPECT_EQ(targets.described.constLast(), "Duplex/A5");
  booklet().close();
  EXPECT_EQ(booklet().pageArea().width, printing::paperNamed("A5")->width);
  EXPECT_EQ(twoSided->currentIndex(), 1);
  EXPECT_EQ(printers->currentText(), "Duplex");
}

TEST_F(BookletWindowTest, WithoutASchedulerTheListSaysSoAndNothingCanBePrinted) {
  targets.list = {{}, {}, "No print scheduler answers at /run/cups/cups.sock"};
  auto* printers = control<QComboBox>("cboPrinter");
  ASSERT_EQ(printers->count(), 1);
  EXPECT_EQ(printers->currentText(), "No print scheduler answers at /run/cups/cups.sock");
  // The closed list shows only the start of the reason; the status line has all of it.
  EXPECT_EQ(control<QLabel>("lblStatus")->text(),
            "No print scheduler answers at /run/cups/cups.sock");
  EXPECT_FALSE(control<QPushButton>("cmdPrint")->isEnabled());
  EXPECT_TRUE(control<QPushButton>("cmdSavePdf")->isEnabled());
  // A PDF is laid out on the chosen paper, A4 where none is chosen.
  EXPECT_NEAR(booklet().pageArea().width, 841.9, 0.1);
  choose("cboPaper", "A5");
  EXPECT_NEAR(booklet().pageArea().width, 595.3, 0.1);
}

TEST_F(BookletWindowTest, AutomaticTwoSidedPrintsEverySheetSideInSignatureOrderAsOneJob) {
  loadBook(twentyPageBook());
  ASSERT_EQ(window->book().pageCount(), 20);
  choose("cboPrinter", "Duplex");
  control<QSpinBox>("spnSheetsPerSignature")->setValue(2);
  control<QSpinBox>("spnCopies")->setValue(3);
  click("cmdPrint");
  ASSERT_EQ(targets.jobs.size(), 1u);
  const auto& job = targets.jobs[0];
  EXPECT_EQ(job.printer, "Duplex");
  EXPECT_EQ(job.title, "book.txt");
  EXPECT_EQ(job.options.copies, 3);
  EXPECT_TRUE(job.options.twoSided);
  EXPECT_EQ(job.sheetSides(), kTwentyPagesInSignaturesOfTwo);
  EXPECT_EQ(job.record->printed().constLast(), "EndDoc");
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_TRUE(bookletDialogs.backsQuestions.isEmpty());

  // A range of sheets prints both sides of those sheets alone.
  control<QLineEdit>("txtSheets")->setText("2-3");
  click("cmdPrint");
  ASSERT_EQ(targets.jobs.size(), 2u);
  EXPECT_EQ(targets.jobs[1].sheetSides(), kTwentyPagesInSignaturesOfTwo.mid(2, 4));
}

// The window takes the edge the printer offers, turns the backs for the long edge, and
// starts a face-up printer's backs pass last sheet first; each stays the user's to change.
TEST_F(BookletWindowTest, EachPrinterGetsItsEdgeItsTurnedBacksAndItsBacksOrder) {
  loadBook(twentyPageBook());
  targets.list = {{"Duplex", "LongEdge", "FaceUp"}, "Duplex", {}};
  struct Case {
    const char* printer;
    int twoSided;  // 0 Automatic, 1 Manual
    int turnOn;    // 0 the short edge, 1 the long
    bool turnBacks;
  };
  const Case cases[] = {{"Duplex", 0, 0, false}, {"LongEdge", 0, 1, true}, {"FaceUp", 1, 0, false}};
  for (const Case& row : cases) {
    SCOPED_TRACE(row.printer);
    choose("cboPrinter", row.printer);
    EXPECT_EQ(control<QComboBox>("cboTwoSided")->currentIndex(), row.twoSided);
    EXPECT_EQ(control<QComboBox>("cboTurnOn")->currentIndex(), row.turnOn);
    EXPECT_EQ(control<QCheckBox>("chkTurnBacks")->isChecked(), row.turnBacks);
  }
  // Two-sided on the long edge: one job that asks for it.
  choose("cboPrinter", "LongEdge");
  click("cmdPrint");
  ASSERT_EQ(targets.jobs.size(), 1u);
  EXPECT_TRUE(targets.jobs[0].options.twoSided);
  EXPECT_EQ(targets.jobs[0].options.edge, booklet::Edge::Long);
  EXPECT_EQ(control<QLabel>("lblBackCaption")->text(), "Back, turned for the long edge");
  // Choosing the short edge leaves the backs as they are.
  control<QComboBox>("cboTurnOn")->setCurrentIndex(0);
  EXPECT_FALSE(control<QCheckBox>("chkTurnBacks")->isChecked());

  // With Manual the user turns the stack: the backs print, save and show as they are,
  // whatever "Turn the backs" held.
  control<QComboBox>("cboTurnOn")->setCurrentIndex(1);
  control<QComboBox>("cboTwoSided")->setCurrentIndex(1);
  EXPECT_FALSE(control<QCheckBox>("chkTurnBacks")->isEnabled());
  EXPECT_FALSE(control<QComboBox>("cboTurnOn")->isEnabled());
  testsupport::settle(&booklet());
  EXPECT_EQ(control<QLabel>("lblBackCaption")->text(), "Back");
  const QString pdf = QString::fromStdString((dir.path() / "manual.pdf").string());
  bookletDialogs.saveAnswer = pdf;
  click("cmdSavePdf");
  EXPECT_FALSE(testsupport::headerEdges(pdf).contains(QLatin1Char('t')))
      << testsupport::headerEdges(pdf).toStdString();
  control<QComboBox>("cboTwoSided")->setCurrentIndex(0);
  EXPECT_TRUE(control<QCheckBox>("chkTurnBacks")->isEnabled());
  click("cmdSavePdf");
  EXPECT_TRUE(testsupport::headerEdges(pdf).contains(QLatin1Char('t')))
      << "with Automatic they are turned";

  // A face-up printer offers its backs last sheet first.
  choose("cboPrinter", "FaceUp");
  bookletDialogs.printBacksAnswer = false;
  click("cmdPrint");
  ASSERT_EQ(bookletDialogs.reversedOffered.size(), 1);
  EXPECT_TRUE(bookletDialogs.reversedOffered[0]);
  // Its stack is turned round, not over, and the drawing shows that.
  EXPECT_EQ(bookletDialogs.stackings, QList<booklet::Stacking>({booklet::Stacking::FaceUp}));
  EXPECT_TRUE(bookletDialogs.backsQuestions[0].simplified().contains(
      "without turning them over, turn the stack round so that its other short edge goes in "
      "first"));
}

TEST_F(BookletWindowTest, ManualTwoSidedPrintsTheFrontsAsksThenPrintsTheBacks) {
  loadBook(twentyPageBook());
  control<QSpinBox>("spnSheetsPerSignature")->setValue(2);
  struct Case {
    const char* name;
    bool printBacks;
    bool reverse;
    QStringList backs;
  };
  const QStringList backs = everyOther(kTwentyPagesInSignaturesOfTwo, 1);
  const Case cases[] = {{"backs in order", true, false, backs},
                        {"backs in reverse order", true, true, reversed(backs)},
                        {"backs cancelled", false, false, {}}};
  bool offered = false;
  // While the stack is turned nothing is being made: no progress line stands under the question.
  QList<bool> progressShown;
  bookletDialogs.beforeAnswer = [&] {
    progressShown << control<QProgressBar>("barProgress")->isVisible();
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    targets.jobs.clear();
    bookletDialogs.printBacksAnswer = row.printBacks;
    bookletDialogs.reverseAnswer = row.reverse;
    click("cmdPrint");
    ASSERT_EQ(targets.jobs.size(), row.printBacks ? 2u : 1u);
    EXPECT_EQ(targets.jobs[0].sheetSides(), everyOther(kTwentyPagesInSignaturesOfTwo, 0));
    for (const auto& job : targets.jobs) EXPECT_FALSE(job.options.twoSided);
    if (row.printBacks) {
      EXPECT_EQ(targets.jobs[1].sheetSides(), row.backs);
    }
    // The question offers the choice made last time.
    EXPECT_EQ(bookletDialogs.reversedOffered.constLast(), offered);
    offered = row.reverse;
  }
  EXPECT_EQ(control<QLabel>("lblStatus")->text(), "The fronts were printed; the backs were not.");
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_EQ(progressShown, QList<bool>({false, false, false}));
}

TEST_F(BookletWindowTest, TheStepsBetweenThePassesAreThoseOfTheCommandLineHelp) {
  loadBook("Hello\n");
  bookletDialogs.printBacksAnswer = false;
  click("cmdPrint");
  ASSERT_EQ(bookletDialogs.backsQuestions.size(), 1);
  const QString help = QString::fromStdString(cli::helpText()).simplified();
  const QString steps = bookletDialogs.backsQuestions[0].simplified();
  for (const char* step :
       {"Take the printed sheets out without changing their order, turn the whole stack over by "
        "flipping it top edge to bottom edge (the short edge), and put it back in the paper tray.",
        "If the backs come out matched to the wrong fronts, your printer stacks its pages the "
        "other way"}) {
    EXPECT_TRUE(help.contains(step)) << step;
    EXPECT_TRUE(steps.contains(step)) << step;
  }
}

struct FailureCase {
  const char* name;
  QString startError;  // the printer cannot be reached
  int failAfter;       // the printer fails after this many operations
  QString shown;
};

TEST_F(BookletWindowTest, EachFailureIsShownAndNothingIsSaidToBePrinted) {
  loadBook(twentyPageBook());
  const FailureCase cases[] = {
      {"printer gone", "No printer is named \"Simplex\"", -1,
       "Nothing was printed: No printer is named \"Simplex\"."},
      {"printer refuses", "The printer \"Simplex\" refused the job: not accepting jobs", -1,
       "Nothing was printed: The printer \"Simplex\" refused the job: not accepting jobs."},
      {"printer fails halfway", {}, 200, "Nothing was printed: the printer jammed."},
  };
  for (const FailureCase& row : cases) {
    SCOPED_TRACE(row.name);
    targets.jobs.clear();
    dialogs.messages.clear();
    targets.jobError = row.startError;
    targets.failAfter = row.failAfter;
    bool progressBehind = true;
    dialogs.whileOpen = [&] { progressBehind = control<QProgressBar>("barProgress")->isVisible(); };
    click("cmdPrint");
    dialogs.whileOpen = nullptr;
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, row.shown);
    EXPECT_FALSE(progressBehind) << "the job that failed shows no progress behind its failure";
    ASSERT_EQ(targets.jobs.size(), 1u);  // no backs after failed fronts
    EXPECT_EQ(targets.jobs[0].record->printed().constLast(), "KillDoc");
    EXPECT_TRUE(bookletDialogs.backsQuestions.isEmpty());
  }
}

// A gutter or creep the paper has no room for is said as soon as it is chosen, not only when
// the sheets are printed: the preview leaves it out meanwhile.
TEST_F(BookletWindowTest, ABindingThePaperCannotTakeIsSaidWhenItIsChosen) {
  loadBook(twentyPageBook());
  auto* refused = control<QLabel>("lblBindingRefused");
  EXPECT_FALSE(refused->isVisible());
  control<QDoubleSpinBox>("spnCreep")->setValue(30);
  testsupport::settle(&booklet());
  ASSERT_TRUE(refused->isVisible());
  const QString reason = refused->text().section(QStringLiteral(". "), 0, 0) + '.';
  EXPECT_TRUE(
      reason.startsWith("Creep: 30 mm moves the innermost sheet's text past the fold's "
                        "margin on this paper; the largest creep that fits is "))
      << reason.toStdString();
  EXPECT_TRUE(refused->text().endsWith("The preview shows the sheets without gutter and creep."))
      << refused->text().toStdString();
  // Heard as it is said, as the status line is.
  EXPECT_EQ(QAccessible::queryAccessibleInterface(refused)->role(), QAccessible::StatusBar);
  EXPECT_EQ(testsupport::accessibleName(refused), refused->text());
  // Printing says the same.
  dialogs.messages.clear();
  click("cmdPrint");
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, reason);
  EXPECT_TRUE(targets.jobs.empty());
  control<QDoubleSpinBox>("spnCreep")->setValue(2);
  testsupport::settle(&booklet());
  EXPECT_FALSE(refused->isVisible());
}

TEST_F(BookletWindowTest, APausedPrinterTakesTheJobAndTheWindowSaysItWaits) {
  loadBook("Hello\n");
  choose("cboPrinter", "Duplex");
  targets.statusNote =
      "The printer \"Duplex\" is paused: the job waits in its queue until it is resumed";
  click("cmdPrint");
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, targets.statusNote + ".");
  EXPECT_EQ(targets.jobs[0].record->printed().constLast(), "EndDoc");
}

TEST_F(BookletWindowTest, CancelWhileTheDocumentIsMadeAbandonsTheJob) {
  loadBook(twentyPageBook());
  choose("cboPrinter", "Duplex");
  BookletWindow& window = booklet();
  // The job is held at page 5 while the window is looked at and Cancel is clicked.
  holdJobsAtPageFive();
  QTest::mouseClick(control<QPushButton>("cmdPrint"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return atPageFive.tryAcquire(); }, 30000));
  EXPECT_TRUE(window.isBusy());
  // Nothing starts a second document meanwhile; the preview still turns.
  EXPECT_FALSE(control<QPushButton>("cmdPrint")->isEnabled());
  EXPECT_FALSE(control<QPushButton>("cmdSavePdf")->isEnabled());
  QTest::mouseClick(control<QPushButton>("cmdNextSheet"), Qt::LeftButton);
  EXPECT_EQ(window.pagesShown(), QList<int>({3, 4}));
  QTest::mouseClick(control<QPushButton>("cmdCancelJob"), Qt::LeftButton);
  goOn.release();
  testsupport::settle(&window);
  ASSERT_EQ(targets.jobs.size(), 1u);
  const QStringList printed = targets.jobs[0].record->printed();
  EXPECT_EQ(printed.constLast(), "KillDoc");
  EXPECT_FALSE(printed.contains("EndDoc"));
  EXPECT_FALSE(printed.contains("Print Page  6"));  // stopped before the next sheet side
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_EQ(control<QLabel>("lblStatus")->text(), "Cancelled: nothing was printed.");
  EXPECT_FALSE(window.isBusy());
  EXPECT_TRUE(control<QPushButton>("cmdPrint")->isEnabled());
}

// A book changed while a job holds it abandons the job; once the job is over, the main
// window lays the book out again and says so, and the next print takes the new book.
TEST_F(BookletWindowTest, ABookChangedDuringAJobOrAtTheBacksQuestionIsLaidOutAgainAfterIt) {
  struct Case {
    const char* name;
    const char* printer;
    QString shown;  // %1 for the book's path
  };
  const Case cases[] = {
      {"during the job", "Duplex",
       "Nothing was printed: \"%1\" changed while its booklet was made; the booklet was "
       "abandoned."},
      {"at the backs question", "Simplex",
       "The fronts were printed; the backs were not: \"%1\" changed after the fronts were "
       "printed."},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const QString book = loadBook(twentyPageBook());
    targets.jobs.clear();
    dialogs.messages.clear();
    choose("cboPrinter", row.printer);
    const auto rewrite = [&] { dir.write("book.txt", "Another book, written meanwhile\n"); };
    if (std::string(row.printer) == "Duplex") {
      targets.onPrint = [&](const QString& text) {
        if (text == "Page  3") rewrite();
      };
    } else {
      bookletDialogs.beforeAnswer = rewrite;
    }
    click("cmdPrint");
    targets.onPrint = {};
    bookletDialogs.beforeAnswer = {};
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[0].text, row.shown.arg(book));
    EXPECT_EQ(dialogs.messages[1].text,
              "\"" + book + "\" was changed by another program and has been laid out again.");
    ASSERT_EQ(targets.jobs.size(), 1u);  // no backs of another book
    EXPECT_EQ(this->window->book().pageCount(), 4);

    choose("cboPrinter", "Duplex");
    click("cmdPrint");
    ASSERT_EQ(targets.jobs.size(), 2u);
    EXPECT_EQ(targets.jobs[1].sheetSides(), QStringList({"4|1", "2|3"}));
    EXPECT_EQ(dialogs.messages.size(), 2u);
  }
}

TEST_F(BookletWindowTest, WithoutABookNothingIsPrintedOrSaved) {
  for (const char* button : {"cmdPrint", "cmdSavePdf"}) {
    SCOPED_TRACE(button);
    dialogs.messages.clear();
    click(button);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "No Text File Selected");
  }
  EXPECT_TRUE(targets.jobs.empty());
  EXPECT_TRUE(bookletDialogs.proposedFiles.isEmpty());
}

TEST_F(BookletWindowTest, ASheetRangeOutsideTheBookIsRefusedWithItsReason) {
  loadBook(twentyPageBook());
  const std::pair<const char*, const char*> cases[] = {
      {"4-9", "Sheets: \"4-9\" goes past the last sheet of the book, sheet 5."},
      {"3-x", "Sheets: \"3-x\" is not a range of sheets such as 3-7, or one sheet such as 5."}};
  for (const auto& [typed, shown] : cases) {
    dialogs.messages.clear();
    control<QLineEdit>("txtSheets")->setText(typed);
    click("cmdPrint");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, shown);
  }
  EXPECT_TRUE(targets.jobs.empty());
}

// The headers of each page of a PDF, as pdftotext reads them: "8|1" for a sheet side.
QStringList headersOfPdf(const QString& path) {
  const QString text = testsupport::runProcess("pdftotext", {"-layout", path, "-"}).out;
  QStringList sides;
  static const QRegularExpression header(QStringLiteral("Page +(\\d+)"));
  for (const QString& page : text.split('\f')) {
    QStringList numbers;
    for (auto it = header.globalMatch(page); it.hasNext();) numbers << it.next().captured(1);
    if (!numbers.isEmpty()) sides << numbers.join('|');
  }
  return sides;
}

// Save as PDF… from the main window while the book is laid out again for wrapping asks for
// the file once the layout is done, and saves the book as wrapped.
TEST_F(BookletWindowTest, SaveAsPdfAskedForWhileTheBookIsLaidOutAgainWaitsForTheLayout) {
  const QString book = loadBook("Wrapped\n" + std::string(300, 'x') + " and a tail of words\n");
  const QString pdf = QFileInfo(book).dir().filePath("book.pdf");
  targets.list = {{}, {}, "No print scheduler answers"};
  bookletDialogs.saveAnswer = pdf;
  BookletWindow& shown = booklet();
  testsupport::settle(&shown);
  control<QCheckBox>("chkWrap")->setChecked(true);
  ASSERT_TRUE(shown.isLayingOut());
  menuEntry("mnuSaveAsPdf")->trigger();
  EXPECT_TRUE(bookletDialogs.proposedFiles.isEmpty()) << "no file is asked for before the layout";
  ASSERT_TRUE(QTest::qWaitFor([&] { return !bookletDialogs.proposedFiles.isEmpty(); }, 60000));
  testsupport::settle(&shown);
  EXPECT_TRUE(dialogs.messages.empty());
  const auto text = testsupport::runProcess("pdftotext", {pdf, "-"});
  EXPECT_TRUE(text.out.contains(u"\u21aa")) << "the PDF holds the wrapped rows";
}

TEST_F(BookletWindowTest, SaveAsPdfProposesTheBooksNameAndWritesTheChosenSheets) {
  const QString book = loadBook(twentyPageBook(), "Folding.txt");
  const QString proposed = QFileInfo(book).dir().filePath("Folding.pdf");
  control<QSpinBox>("spnSheetsPerSignature")->setValue(2);
  bookletDialogs.saveAnswer = proposed;
  // The main window's entry saves with the booklet window's settings, in that window, which
  // shows how far it is and what came of it.
  booklet().close();
  menuEntry("mnuSaveAsPdf")->trigger();
  ASSERT_TRUE(existingBooklet()->isVisible());
  testsupport::settle(existingBooklet());
  EXPECT_EQ(bookletDialogs.proposedFiles, QStringList({proposed}));
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_EQ(control<QLabel>("lblStatus")->text(),
            "10 sheet sides were saved in \"" + proposed + "\".");
  EXPECT_EQ(headersOfPdf(proposed), kTwentyPagesInSignaturesOfTwo);

  // Saved again over its own earlier PDF, with a range.
  control<QLineEdit>("txtSheets")->setText("5");
  click("cmdSavePdf");
  EXPECT_EQ(headersOfPdf(proposed), kTwentyPagesInSignaturesOfTwo.mid(8));
  EXPECT_FALSE(control<QLabel>("lblStatus")->text().isEmpty());
  // What was saved of one book is no news about the next.
  loadBook("Another book\n", "Another.txt");
  EXPECT_EQ(control<QLabel>("lblStatus")->text(), "");
}

TEST_F(BookletWindowTest, WhatTheDocumentCouldNotShowIsSaidAsFolioraPrintSaysIt) {
  const QString book = loadBook("x\n#NP\n" + std::string(120, 'W') + "\n");
  const QString pdf = QFileInfo(book).dir().filePath("book.pdf");
  bookletDialogs.saveAnswer = pdf;
  click("cmdSavePdf");
  EXPECT_EQ(control<QLabel>("lblStatus")->text(),
            "2 sheet sides were saved in \"" + pdf +
                "\". 1 line is wider than its column and is cut at its edge.");
}

TEST_F(BookletWindowTest, SaveAsPdfNeverWritesOverTheBookOrAFileThatIsNotAPdf) {
  const QString book = loadBook("Hello\r\n");
  const QString notes = QString::fromStdString(dir.write("notes.pdf", "my notes\n"));
  const struct {
    const char* name;
    QString chosen;
    QString shown;
  } cases[] = {
      {"the book", book, "The PDF was not saved: \"" + book + "\" is the book itself."},
      {"not a PDF", notes,
       "The PDF was not saved: \"" + notes + "\" is not a PDF; remove it or choose another name."},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    dialogs.messages.clear();
    bookletDialogs.saveAnswer = row.chosen;
    click("cmdSavePdf");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, row.shown);
  }
  EXPECT_EQ(testsupport::readBytes(book.toStdString()), "Hello\r\n");
  EXPECT_EQ(testsupport::readBytes(notes.toStdString()), "my notes\n");

  // A cancelled dialog writes nothing and says nothing.
  dialogs.messages.clear();
  bookletDialogs.saveAnswer.reset();
  click("cmdSavePdf");
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_FALSE(QFile::exists(QFileInfo(book).dir().filePath("book.pdf")));
}

TEST_F(BookletWindowTest, ThePreviewTurnsSheetsAndFollowsTheBookAndTheSignatures) {
  loadBook(twentyPageBook());
  BookletWindow& window = booklet();
  EXPECT_EQ(window.sheetCount(), 5);
  EXPECT_EQ(window.pagesShown(), QList<int>({1, 2}));
  click("cmdNextSheet");
  click("cmdNextSheet");
  EXPECT_EQ(window.pagesShown(), QList<int>({5, 6}));
  control<QSpinBox>("spnSheet")->setValue(5);
  EXPECT_EQ(window.pagesShown(), QList<int>({9, 10}));
  EXPECT_FALSE(control<QPushButton>("cmdNextSheet")->isEnabled());

  // The signature setting is the main window's too, and both show it at once.
  control<QSpinBox>("spnSheetsPerSignature")->setValue(2);
  EXPECT_EQ(this->window->book().sheetsPerSignature(), 2);
  EXPECT_EQ(window.pagesShown(), QList<int>({17, 18}));
  control<QSpinBox>("spnSheet")->setValue(3);
  EXPECT_EQ(window.pagesShown(), QList<int>({9, 10}));

  // A shorter book loaded in the main window: the preview keeps to its sheets.
  loadBook("Hello\n");
  EXPECT_EQ(window.sheetCount(), 1);
  EXPECT_EQ(window.pagesShown(), QList<int>({1, 2}));
  testsupport::settle(&window);
  EXPECT_FALSE(control<QLabel>("lblFront")->pixmap().isNull());
  EXPECT_FALSE(control<QLabel>("lblBack")->pixmap().isNull());
}

// Counts the pixels whose colour differs by more than the given amount in any channel.
qsizetype differingPixels(const QImage& a, const QImage& b, int tolerance) {
  const QImage left = a.convertToFormat(QImage::Format_RGB32);
  const QImage right = b.convertToFormat(QImage::Format_RGB32);
  qsizetype differing = 0;
  for (int y = 0; y < left.height(); ++y) {
    for (int x = 0; x < left.width(); ++x) {
      const QRgb p = left.pixel(x, y);
      const QRgb q = right.pixel(x, y);
      if (std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance ||
          std::abs(qBlue(p) - qBlue(q)) > tolerance) {
        ++differing;
      }
    }
  }
  return differing;
}

TEST_F(BookletWindowTest, ThePreviewIsThePdfPageAsPdftoppmRendersIt) {
  const QString book = loadBook(testsupport::numberedLines(300, "Line of text number "));
  targets.list = {{}, {}, "No print scheduler answers"};
  BookletWindow& window = booklet();
  choose("cboPaper", "Letter");
  const QString pdf = QString::fromStdString((dir.path() / "book.pdf").string());
  const auto made =
      testsupport::runProcess(FOLIORA_PRINT_PATH, {book, "--pdf", pdf, "--paper", "Letter"});
  ASSERT_EQ(made.status, 0) << made.err.toStdString();

  // Sheet 2 is the third and fourth page of the PDF.
  constexpr int kDpi = 100;
  const QList<QImage> preview = window.sheetImages(2, kDpi);
  ASSERT_EQ(preview.size(), 2);
  const QString prefix = QString::fromStdString((dir.path() / "page").string());
  testsupport::runProcess("pdftoppm",
                          {"-r", QString::number(kDpi), "-f", "3", "-l", "4", "-png", pdf, prefix});
  for (int side = 0; side < 2; ++side) {
    SCOPED_TRACE(side == 0 ? "front" : "back");
    const QImage reference(prefix + QStringLiteral("-%1.png").arg(3 + side));
    ASSERT_FALSE(reference.isNull());
    ASSERT_EQ(preview[side].size(), reference.size());
    // Anti-aliased edges may differ a little; a different page would differ on every line.
    const qsizetype pixels = reference.width() * reference.height();
    EXPECT_LT(differingPixels(preview[side], reference, 48), pixels / 1000);
    EXPECT_GT(differingPixels(preview[side], preview[1 - side], 48), pixels / 200);
  }
}

// "Wrap long lines" lays the main window's book out again as --wrap does on the chosen paper:
// its rows are those of --list, and the preview is the page --pdf prints.
TEST_F(BookletWindowTest, WrapLongLinesLaysTheBookOutAsTheCommandLineWrapsIt) {
  const QString book = loadBook("Wrapped\n" + std::string(300, 'x') + " and a tail of words\n" +
                                testsupport::numberedLines(40, "Line "));
  targets.list = {{}, {}, "No print scheduler answers"};
  BookletWindow& shown = booklet();
  control<QComboBox>("cboPaper")->setCurrentText("Letter");
  const auto rows = [&] {
    QString text;
    for (long long i = 0; i < window->book().entryCount(); ++i) {
      const booklet::Entry entry = window->book().entry(i);
      text += QString::fromUtf8(entry.text()) + '\n';
    }
    return text;
  };
  const QString cutRows = rows();

  control<QCheckBox>("chkWrap")->setChecked(true);
  // The book is laid out again on a thread; nothing is saved from it as it was meanwhile.
  EXPECT_TRUE(shown.isLayingOut());
  EXPECT_FALSE(control<QPushButton>("cmdSavePdf")->isEnabled());
  EXPECT_EQ(control<QLabel>("lblProgress")->text(), "Laying the book out again…");
  EXPECT_TRUE(control<QLabel>("lblProgress")->isVisibleTo(&shown));
  testsupport::settle(&shown);
  EXPECT_TRUE(control<QPushButton>("cmdSavePdf")->isEnabled());
  EXPECT_FALSE(control<QLabel>("lblProgress")->isVisibleTo(&shown));
  const auto listed =
      testsupport::runProcess(FOLIORA_PRINT_PATH, {book, "--list", "--wrap", "--paper", "Letter"});
  ASSERT_EQ(listed.status, 0) << listed.err.toStdString();
  EXPECT_EQ(rows(), listed.out);
  const booklet::Entry continued = window->book().entry(4);
  EXPECT_TRUE(QString::fromUtf8(continued.text()).startsWith(u"\u21aa"));

  const QString pdf = QString::fromStdString((dir.path() / "book.pdf").string());
  const auto made = testsupport::runProcess(FOLIORA_PRINT_PATH,
                                            {book, "--pdf", pdf, "--paper", "Letter", "--wrap"});
  ASSERT_EQ(made.status, 0) << made.err.toStdString();
  EXPECT_EQ(made.err, "") << "no line is cut";
  constexpr int kDpi = 100;
  const QList<QImage> preview = shown.sheetImages(1, kDpi);
  ASSERT_EQ(preview.size(), 2);
  const QString prefix = QString::fromStdString((dir.path() / "wrapped").string());
  testsupport::runProcess("pdftoppm",
                          {"-r", QString::number(kDpi), "-f", "1", "-l", "1", "-png", pdf, prefix});
  const QImage reference(prefix + "-1.png");
  ASSERT_EQ(preview[0].size(), reference.size());
  EXPECT_LT(differingPixels(preview[0], reference, 48),
            reference.width() * reference.height() / 1000);

  control<QCheckBox>("chkWrap")->setChecked(false);
  testsupport::settle(&shown);
  EXPECT_EQ(rows(), cutRows) << "each line is one row again";
}

}  // namespace
