// The booklet window as a screen reader and a keyboard user meet it.
#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeySequence>
#include <QLabel>
#include <QSet>

#include "tests/booklet_window/booklet_window_fixture.h"
#include "tests/support/accessible.h"

namespace {

using testsupport::accessibleName;

// What a screen reader says for a control: its name, but for a combo box, whose name on
// this desktop is its current choice, the caption it is labelled by.
QString spokenName(QWidget* control) {
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
  if (face->role() != QAccessible::ComboBox) return face->text(QAccessible::Name);
  const auto labels = face->relations(QAccessible::Label);
  return labels.isEmpty() ? QStringLiteral("<no label>")
                          : labels.first().first->text(QAccessible::Name);
}

// 520 lines fill 16 pages: a book of T = 20 pages, five sheets.
std::string twentyPageBook() { return testsupport::numberedLines(520); }

TEST_F(BookletWindowTest, IsReadAsAWindowWithEveryControlNamed) {
  BookletWindow& shown = booklet();
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&shown);
  EXPECT_EQ(face->role(), QAccessible::Window);
  EXPECT_EQ(face->text(QAccessible::Name), "Print Booklet");
  const std::pair<const char*, const char*> rows[] = {
      {"cboPrinter", "Printer:"},
      {"spnCopies", "Copies"},
      {"cboTwoSided", "Two-sided:"},
      {"cboPaper", "Paper:"},
      {"spnSheetsPerSignature", "Sheets per signature"},
      {"spnGutter", "Gutter"},
      {"spnCreep", "Creep"},
      {"chkMarks", "Fold and collating marks"},
      {"cboBinding", "Book opens from:"},
      {"txtSheets", "Sheets"},
      {"cmdPrint", "Print"},
      {"cmdSavePdf", "Save as PDF…"},
      {"cmdClose", "Close"},
      {"cmdCancelJob", "Cancel"},
      {"cmdPreviousSheet", "Previous sheet"},
      {"spnSheet", "Sheet"},
      {"cmdNextSheet", "Next sheet"},
      {"chkFit", "Fit to window"},
      {"scrPreview", "Sheet preview"},
  };
  for (const auto& [control, name] : rows) {
    EXPECT_EQ(spokenName(testsupport::child<QWidget>(&shown, control)), name) << control;
  }
  EXPECT_EQ(testsupport::unnamedFocusableControls(&shown), QStringList());
}

// Alt and a letter reaches each control; no two share their letter.
TEST_F(BookletWindowTest, EachControlHasAnAccessKeyOfItsOwn) {
  BookletWindow& shown = booklet();
  QStringList captions;
  for (const QAbstractButton* button : shown.findChildren<QAbstractButton*>()) {
    captions << button->text();
  }
  for (const QLabel* label : shown.findChildren<QLabel*>()) {
    if (label->buddy()) captions << label->text();
  }
  ASSERT_GE(captions.size(), 17);  // 6 buttons, 2 check boxes and 9 captions of fields
  QSet<QString> letters;
  for (const QString& caption : captions) {
    const QString letter = QKeySequence::mnemonic(caption).toString();
    EXPECT_FALSE(letter.isEmpty()) << caption.toStdString();
    EXPECT_FALSE(letters.contains(letter)) << caption.toStdString();
    letters.insert(letter);
  }
}

TEST_F(BookletWindowTest, EachPreviewPictureIsNamedByWhatItShows) {
  loadBook(twentyPageBook());
  BookletWindow& shown = booklet();
  const auto pictureNames = [&] {
    return QStringList{accessibleName(control<QLabel>("lblFront")),
                       accessibleName(control<QLabel>("lblBack"))};
  };
  EXPECT_EQ(pictureNames(),
            QStringList({"Sheet 1, front: pages 20 and 1", "Sheet 1, back: pages 2 and 19"}));
  control<QSpinBox>("spnSheet")->setValue(3);
  EXPECT_EQ(pictureNames(),
            QStringList({"Sheet 3, front: pages 16 and 5", "Sheet 3, back: pages 6 and 15"}));
  control<QSpinBox>("spnSheetsPerSignature")->setValue(2);
  testsupport::settle(&shown);
  EXPECT_EQ(pictureNames(),
            QStringList({"Sheet 3, front: pages 16 and 9", "Sheet 3, back: pages 10 and 15"}));
  // Bound on the right, each sheet side's pages stand the other way round.
  control<QComboBox>("cboBinding")->setCurrentIndex(1);
  EXPECT_EQ(pictureNames(),
            QStringList({"Sheet 3, front: pages 9 and 16", "Sheet 3, back: pages 15 and 10"}));
}

TEST_F(BookletWindowTest, TheStatusLineIsAnnouncedAndPrintWaitsForAPrinterThatCanPrint) {
  BookletWindow& shown = booklet();
  QLabel* status = control<QLabel>("lblStatus");
  QPushButton* print = control<QPushButton>("cmdPrint");
  EXPECT_EQ(QAccessible::queryAccessibleInterface(status)->role(), QAccessible::StatusBar);
  ASSERT_TRUE(print->isEnabled());

  targets.facts["Duplex"].error = "The printer \"Duplex\" has no A3 paper";
  choose("cboPrinter", "Duplex");
  EXPECT_EQ(status->text(), "The printer \"Duplex\" has no A3 paper");
  // Each change is announced as the status bar's new name (heard through AT-SPI in
  // screen_reader_xvfb: offscreen, the toolkit sends no accessibility events).
  EXPECT_EQ(accessibleName(status), status->text());
  EXPECT_FALSE(print->isEnabled());

  choose("cboPrinter", "Simplex");
  EXPECT_EQ(status->text(), "");
  EXPECT_TRUE(print->isEnabled());
  EXPECT_EQ(&shown, existingBooklet());
}

TEST_F(BookletWindowTest, OneSheetSideIsSaidInTheSingular) {
  loadBook("Hello\n");  // one sheet: its front, then its back
  click("cmdPrint");
  ASSERT_EQ(targets.jobs.size(), 2u);
  EXPECT_EQ(control<QLabel>("lblStatus")->text(), "1 sheet side was sent to \"Simplex\".");
}

TEST_F(BookletWindowTest, PrintHasTheFocusAgainAfterItsJob) {
  loadBook(twentyPageBook());
  BookletWindow& shown = booklet();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&shown));
  choose("cboPrinter", "Duplex");
  click("cmdPrint");
  ASSERT_EQ(targets.jobs.size(), 1u);
  EXPECT_EQ(shown.focusWidget(), control<QPushButton>("cmdPrint"));
  // Pressed by its access key, as here, a button is clicked without the focus: the job gives
  // it the focus all the same.
  control<QCheckBox>("chkMarks")->setFocus();
  control<QPushButton>("cmdPrint")->click();
  testsupport::settle(&shown);
  ASSERT_EQ(targets.jobs.size(), 2u);
  EXPECT_EQ(shown.focusWidget(), control<QPushButton>("cmdPrint"));
}

// As closing the window during a job does, Escape and quitting the program ask before the
// job is given up: a job kept going keeps its window open, and the program with it.
TEST_F(BookletWindowTest, EscapeOrQuittingDuringAJobAsksBeforeItCancels) {
  loadBook(twentyPageBook());
  window->show();
  holdJobsAtPageFive();
  const struct {
    const char* name;
    std::function<void(BookletWindow&)> close;
    bool quits;
  } ways[] = {
      {"Escape", [](BookletWindow& shown) { QTest::keyClick(&shown, Qt::Key_Escape); }, false},
      {"quitting", [&](BookletWindow&) { window->close(); }, true},
  };
  for (const auto& way : ways) {
    for (const bool cancel : {false, true}) {
      SCOPED_TRACE(std::string(way.name) + (cancel ? ", cancelled" : ", kept"));
      choose("cboPrinter", "Duplex");  // the window is made again once it has closed
      BookletWindow& shown = booklet();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&shown));
      targets.jobs.clear();
      dialogs.questions.clear();
      dialogs.okAnswer = cancel;
      QTest::mouseClick(control<QPushButton>("cmdPrint"), Qt::LeftButton);
      ASSERT_TRUE(QTest::qWaitFor([&] { return atPageFive.tryAcquire(); }, 30000));
      EXPECT_EQ(control<QLabel>("lblStatus")->text(), "") << "what the job before came to is gone";
      way.close(shown);
      ASSERT_EQ(dialogs.questions.size(), 1u);
      EXPECT_EQ(dialogs.questions[0].text,
                "The booklet is being printed. Cancel it and close this window?");
      EXPECT_EQ(dialogs.defaultAnswers.back(), toolkit::DefaultAnswer::Cancel);
      goOn.release();
      testsupport::settle(&shown);
      ASSERT_EQ(targets.jobs.size(), 1u);
      EXPECT_EQ(targets.jobs[0].record->printed().constLast(), cancel ? "KillDoc" : "EndDoc");
      EXPECT_EQ(shown.isVisible(), !cancel);
      EXPECT_EQ(window->isVisible(), !(cancel && way.quits));
    }
  }
}

// A job that ends while the question is open leaves nothing to cancel: OK closes the window
// at once, and quitting quits.
TEST_F(BookletWindowTest, AJobThatEndsWhileTheQuestionIsOpenLeavesTheAnswerToClose) {
  loadBook(twentyPageBook());
  window->show();
  holdJobsAtPageFive();
  for (const bool quitting : {false, true}) {
    SCOPED_TRACE(quitting ? "quitting" : "Escape");
    choose("cboPrinter", "Duplex");
    BookletWindow& shown = booklet();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shown));
    targets.jobs.clear();
    dialogs.questions.clear();
    dialogs.okAnswer = true;
    QTest::mouseClick(control<QPushButton>("cmdPrint"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return atPageFive.tryAcquire(); }, 30000));
    dialogs.whileOpen = [&] {
      goOn.release();
      ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.isBusy(); }, 30000));
    };
    if (quitting) {
      window->close();
    } else {
      QTest::keyClick(&shown, Qt::Key_Escape);
    }
    dialogs.whileOpen = nullptr;
    testsupport::settle(&shown);
    ASSERT_EQ(dialogs.questions.size(), 1u);
    ASSERT_EQ(targets.jobs.size(), 1u);
    EXPECT_EQ(targets.jobs[0].record->printed().constLast(), "EndDoc");
    // Left open, the window would wait for an end that came before, and the next job with it.
    ASSERT_FALSE(shown.isVisible());
    EXPECT_EQ(window->isVisible(), !quitting);
  }
}

// Escape closes a list opened in the window, and only the list.
TEST_F(BookletWindowTest, EscapeInAnOpenListClosesTheListOnly) {
  loadBook(twentyPageBook());
  BookletWindow& shown = booklet();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&shown));
  auto* printers = control<QComboBox>("cboPrinter");
  printers->setFocus();
  printers->showPopup();
  ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
  // Through the popup's window, as the display delivers keys, shortcuts included.
  QTest::keyClick(QApplication::activePopupWidget()->windowHandle(), Qt::Key_Escape);
  testsupport::settle(&shown);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  EXPECT_TRUE(shown.isVisible());
  QTest::keyClick(printers, Qt::Key_Escape);
  testsupport::settle(&shown);
  EXPECT_FALSE(shown.isVisible()) << "with the list closed, Escape closes the window";
}

}  // namespace
