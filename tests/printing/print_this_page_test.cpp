/*
 * Tests of the "print pages" menu action on the main window fixture. Each test loads a book, may
 * type a page number, triggers mnuPrintPages, and then checks the operations the recording printer
 * logged, the dialogs shown, and the state of the page field and lists. Failure cases cover a
 * missing book, a non-numeric page, a printer that cannot be opened and a printer that faults
 * partway. Other cases cover lines too wide for their column, and characters that no font has when
 * printing to PDF.
 */
#include "printing/byte_sink.h"
#include "printing/pdf_printer.h"
#include "tests/app/main_window_fixture.h"
#include "toolkit/clock.h"

namespace {

using PrintThisPage = MainWindowTest;

// The operations PrtText issues for one text.
QStringList prtText(const QString& text, int x, int y) {
  // The font is set again before every text and only then positioned, so a log holds these six
  // lines, in this order, for each text.
  return {"FontSize 8.25",
          "FontName Courier New",
          "FontBold true",
          QStringLiteral("CurrentX %1").arg(x),
          QStringLiteral("CurrentY %1").arg(y),
          "Print " + text};
}

TEST_F(PrintThisPage, OneLineBookPrintsBothHeadersAndTheLine) {
  loadBook("Hello\r\n");
  menuEntry("mnuPrintPages")->trigger();
  // A one-line book's sheet puts page 4 on the left (x 250) and page 1 on the right (x 8750) on
  // row y 250, then blank texts on both sides at y 500, and the line itself on the right at y 750.
  const QStringList expected = prtText("Page  4", 250, 250) + prtText("Page  1", 8750, 250) +
                               prtText(" ", 250, 500) + prtText(" ", 8750, 500) +
                               prtText("Hello", 8750, 750) + QStringList{"EndDoc"};
  EXPECT_EQ(printed->log, expected);
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(PrintThisPage, PageThreeOfAFourPageBookPrintsPagesTwoAndThree) {
  loadBook(numberedLines(80));
  typePage("3");
  menuEntry("mnuPrintPages")->trigger();
  // Page 3 is printed together with page 2, left page first, and the typed page is left unchanged.
  EXPECT_EQ(printed->printed().mid(0, 2), QStringList({"Print Page  2", "Print Page  3"}));
  EXPECT_TRUE(printed->printed().contains("Print L35"));  // page 2, first line
  EXPECT_TRUE(printed->printed().contains("Print L69"));  // page 3, first line
  EXPECT_EQ(printed->printed().constLast(), "EndDoc");
  EXPECT_EQ(pageField()->text(), "3");
  // Both page lists are left with row 35 selected.
  EXPECT_EQ(pageList(0)->currentRow(), 35);
  EXPECT_EQ(pageList(1)->currentRow(), 35);
}

TEST_F(PrintThisPage, PrintsThePairOfTheSignatureThePageIsIn) {
  loadBook(numberedLines(3434));  // 104 pages
  window->setSheetsPerSignature(3);
  typePage("97");
  menuEntry("mnuPrintPages")->trigger();
  // With three sheets to a signature, page 97 prints opposite page 104, and page 104 comes first.
  EXPECT_EQ(printed->printed().mid(0, 2), QStringList({"Print Page  104", "Print Page  97"}));
  EXPECT_EQ(printed->printed().constLast(), "EndDoc");
  EXPECT_EQ(pageField()->text(), "97");
}

TEST_F(PrintThisPage, WithoutABookSaysNoTextFileSelected) {
  menuEntry("mnuPrintPages")->trigger();
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, "No Text File Selected");
  EXPECT_EQ(dialogs.messages[0].caption, "Error");
  EXPECT_EQ(dialogs.messages[0].style, 48);
  EXPECT_EQ(printed->printersMade, 0);
}

TEST_F(PrintThisPage, PageFieldWithoutANumberPrintsNothing) {
  loadBook("Hello\n");
  typePage("abc");
  menuEntry("mnuPrintPages")->trigger();
  EXPECT_EQ(printed->printersMade, 0);
  EXPECT_EQ(pageList(0)->count(), 0);
  EXPECT_EQ(pageField()->text(), "abc");
}

TEST_F(PrintThisPage, MissingPrinterIsReportedAndNothingIsSent) {
  loadBook("Hello\n");
  printerError = "No default printer is set up";
  menuEntry("mnuPrintPages")->trigger();
  // When the printer cannot be opened, the document is killed rather than ended, and the reason
  // appears in the message.
  EXPECT_EQ(printed->printed(), QStringList({"KillDoc"}));
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, "Nothing was printed: No default printer is set up.");
  EXPECT_EQ(dialogs.messages[0].style, toolkit::kExclamation);
}

TEST_F(PrintThisPage, PrinterFaultAbandonsTheDocument) {
  loadBook("Hello\n");
  printerFailsAfter = 8;  // the second text fails
  menuEntry("mnuPrintPages")->trigger();
  // A fault during the second text kills the document after the texts already logged, and no
  // EndDoc follows.
  EXPECT_EQ(printed->printed(), QStringList({"Print Page  4", "Print Page  1", "KillDoc"}));
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, "Nothing was printed: the printer jammed.");
}

TEST_F(PrintThisPage, LinesWiderThanTheirColumnAreCountedAndCut) {
  // At 99 twips a character, 65 pass the left column (250 to 6650 twips: it ends as far
  // short of the fold at 7700 as the right one starts past it) and 68 the right one
  // (15400 − 8750); page 1 prints on the right, page 2 on the left.
  const QString rightWide(68, 'r'), leftWide(65, 'w');
  loadBook(rightWide.toStdString() + "\n" + std::string(67, 'k') + "\n#NP\n" +
           leftWide.toStdString() + "\n" + std::string(64, 'v') + "\n");
  for (const char* page : {"1", "2"}) {
    typePage(page);
    menuEntry("mnuPrintPages")->trigger();
  }
  // Each page holds one line that is too wide. On the right, 67 'k' take 6633 twips and fit the
  // 6650, while 68 take 6732 and do not. On the left, 64 'v' take 6336 of the 6400 and fit, while
  // 65 take 6435.
  ASSERT_EQ(dialogs.questions.size(), 2u);
  for (const auto& question : dialogs.questions) {
    EXPECT_EQ(question.text, "1 line is wider than its column and will be cut at its edge.");
  }
  // Every text is printed, the left column's cut short of the fold, the right one's at the
  // edge of the printable area.
  QStringList prints;
  for (const QString& operation : printed->log) {
    if (operation.startsWith("Print ")) prints << operation;
  }
  // The printer records one clip for each Print, in the same order, so the two lists pair by
  // index.
  ASSERT_EQ(prints.size(), printed->clipsOfPrints.size());
  int leftPrints = 0;
  for (qsizetype i = 0, op = 0; i < prints.size(); ++i) {
    // The search starts from the last match, so equal texts map to successive log entries and not
    // all to the first.
    op = printed->log.indexOf(prints[i], op);
    // prtText puts CurrentX two operations before Print, so that line shows which column the text
    // is in.
    const bool left = printed->log[op - 2] == "CurrentX 250";
    leftPrints += left;
    EXPECT_EQ(printed->clipsOfPrints[i], left ? 6650 : 15400) << prints[i].toStdString();
    ++op;
  }
  EXPECT_GT(leftPrints, 0);
  EXPECT_TRUE(prints.contains("Print " + rightWide));
  EXPECT_TRUE(prints.contains("Print " + leftWide));
}

TEST_F(PrintThisPage, CancelAtTheCutLinesQuestionPrintsNothing) {
  loadBook(std::string(90, 'w') + "\n" + std::string(90, 'v') + "\n");
  // Declining the question about cut lines must leave only KillDoc in the log and show no further
  // message.
  dialogs.okAnswer = false;
  menuEntry("mnuPrintPages")->trigger();
  ASSERT_EQ(dialogs.questions.size(), 1u);
  EXPECT_EQ(dialogs.questions[0].text,
            "2 lines are wider than their column and will be cut at its edge.");
  EXPECT_EQ(printed->printed(), QStringList({"KillDoc"}));
  EXPECT_TRUE(dialogs.messages.empty());
}

// Accepts and drops every byte, so the PdfPrinter runs in full without keeping a file.
class DiscardingSink : public printing::ByteSink {
 public:
  bool write(const char*, std::size_t) override { return true; }
  bool finish() override { return true; }
  void abandon() override {}
  QString errorString() const override { return {}; }
};

TEST(PrintThisPageInPdf, CharactersNoFontHasAreSaidAfterPrinting) {
  testsupport::FakeDialogs dialogs;
  testsupport::TempDir dir;
  // The window is given a factory, so each print builds a fresh A4 PdfPrinter over a discarding
  // sink.
  FolioraSetup window(dialogs, toolkit::systemClock(), [] {
    return std::make_unique<printing::PdfPrinter>(std::make_unique<DiscardingSink>(),
                                                  *printing::paperNamed("A4"), "test");
  });
  // Two characters of the last private-use plane, which no font has.
  dialogs.fileAnswers << QString::fromStdString(
      dir.write("book.txt", "x \xf4\x8f\xbf\xbd\xf4\x8f\xbf\xbc\r\n"));
  window.findChild<QAction*>("mnuLoadTextFile")->trigger();
  window.findChild<QAction*>("mnuPrintPages")->trigger();
  // The count of characters printed as blanks is reported once, after printing.
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text,
            "2 characters are in no installed font and were printed as blanks.");
}

}  // namespace
