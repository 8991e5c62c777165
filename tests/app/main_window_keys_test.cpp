/*
 * Presses keys on the main window with an eight-page book loaded and checks what they do: the page
 * step keys from any focused control, Page Down paging a list, the menu shortcuts opening their
 * windows, one access key of its own for each menu entry, and tooltips naming the keys.
 */
#include <QKeySequence>
#include <QSet>

#include "booklet_window/booklet_window.h"
#include "editors/foliora_help.h"
#include "editors/text_edit_window.h"
#include "tests/app/main_window_fixture.h"

namespace {

class MainWindowKeys : public MainWindowTest {
 protected:
  void SetUp() override {
    // Eight pages: the sheet sides of pages 1 and 8, 2 and 7, ...
    loadBook(numberedLines(8 * 34));
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }
  void press(QWidget* focus, const char* keys) {
    focus->setFocus();
    const QKeySequence sequence = QKeySequence::fromString(QString::fromLatin1(keys));
    // Only the sequence's first combination is pressed, with its key and its modifiers.
    const QKeyCombination key = sequence[0];
    QTest::keyClick(focus, key.key(), key.keyboardModifiers());
  }
};

struct PageKeyCase {
  const char* keys;
  const char* page;  // the page field after the key, from page 3
};

// Each step key works wherever the focus is, the page field included; plain Page Down and
// Page Up keep paging the list that has the focus.
TEST_F(MainWindowKeys, StepKeysTurnThePageWhereverTheFocusIs) {
  // Every case starts again at page 3, so each key is judged by one step from the same page.
  const PageKeyCase cases[] = {
      {"Ctrl+PgDown", "4"}, {"Alt+Right", "4"}, {"Ctrl+PgUp", "2"},
      {"Alt+Left", "2"},    {"PgDown", "3"},    {"PgUp", "3"},
  };
  for (const char* focusName : {"LstText", "lstPages(0)", "lstPages(1)", "txtThisPage"}) {
    for (const PageKeyCase& c : cases) {
      SCOPED_TRACE(std::string(focusName) + " " + c.keys);
      // Typing the page and calling PagesShow before each press keeps each case apart from the one
      // before it.
      typePage(QStringLiteral("3"));
      window->PagesShow();
      press(control<QWidget>(focusName), c.keys);
      EXPECT_EQ(pageField()->text(), QString::fromLatin1(c.page));
    }
  }
}

TEST_F(MainWindowKeys, PageDownStillPagesTheListWithTheFocus) {
  QListWidget* left = pageList(0);
  // From the list's first row, Page Down moves its current row but leaves the page field and the
  // right-hand header at page 1.
  left->setCurrentRow(0);
  press(left, "PgDown");
  EXPECT_GT(left->currentRow(), 0);
  EXPECT_EQ(pageField()->text(), "1");
  EXPECT_EQ(headerOf(1), "Page  1");
}

TEST_F(MainWindowKeys, MenuKeysRunTheirEntries) {
  press(control<QWidget>("LstText"), "Ctrl+O");
  EXPECT_EQ(dialogs.openRequests.size(), 2);  // the book's own load, then the key's

  press(control<QWidget>("LstText"), "Ctrl+P");
  // The print key runs a whole print, which the recording printer shows ending with EndDoc.
  EXPECT_TRUE(printed->printed().contains("EndDoc"));

  press(control<QWidget>("LstText"), "Ctrl+E");
  auto* editor = waitForActive<TextEditWindow>();
  ASSERT_NE(editor, nullptr);
  // Ctrl+E opens the editor on the loaded book's own file.
  EXPECT_EQ(editor->currentFile(), QString::fromStdString(window->book().bookFilePath()));

  // The last key's window took the activation, so the main window is made active again before the
  // next key.
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  press(pageField(), "F1");
  EXPECT_NE(waitForActive<FolioraHelp>(), nullptr);

  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  press(control<QWidget>("LstText"), "Ctrl+Shift+P");
  EXPECT_NE(waitForActive<BookletWindow>(), nullptr);
}

// Alt and a letter opens a menu entry; no two entries share their letter.
TEST_F(MainWindowKeys, EachMenuEntryHasAnAccessKeyOfItsOwn) {
  QSet<QString> letters;
  for (const QAction* action : window->menuBar()->actions()) {
    const QString letter = QKeySequence::mnemonic(action->text()).toString();
    EXPECT_FALSE(letter.isEmpty()) << action->iconText().toStdString();
    EXPECT_FALSE(letters.contains(letter)) << letter.toStdString();
    letters.insert(letter);
  }
  // Equal sizes mean each entry added a letter of its own.
  EXPECT_EQ(letters.size(), window->menuBar()->actions().size());

  // Alt+E works from the page field too and opens the text editor.
  press(pageField(), "Alt+E");
  EXPECT_NE(waitForActive<TextEditWindow>(), nullptr);
}

TEST_F(MainWindowKeys, CaptionsStayAndTooltipsNameTheKeysAfterTheirText) {
  EXPECT_EQ(menuEntry("mnuLoadTextFile")->iconText(), "Load Text File");
  EXPECT_EQ(menuEntry("mnuLoadTextFile")->toolTip(), "Load Text File (Ctrl+O)");
  EXPECT_EQ(menuEntry("mnuHelp")->toolTip(), "Help (F1)");
  EXPECT_EQ(control<QPushButton>("cmdNextPage")->text(), ">");
  // The tooltip names both step keys after its text, while the caption stays ">".
  EXPECT_EQ(control<QPushButton>("cmdNextPage")->toolTip(),
            "Click to change page up (Ctrl+PgDown or Alt+Right)");
}

}  // namespace
