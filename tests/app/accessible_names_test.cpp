/*
 * Checks what a screen reader is given through Qt's accessibility interfaces: each listed
 * control's name and its window's title, the menu bar's entries without access-key marks, the book
 * line list's rows as list items that follow the focus and a new book, and a message box read as
 * its caption and text. Each test starts from the fixture's main window, active, with a three-line
 * book loaded.
 */
#include <QAccessible>
#include <QAccessibleInterface>
#include <QKeySequence>
#include <QPlainTextEdit>
#include <QSet>

#include "app/foliora_setup.h"
#include "editors/foliora_help.h"
#include "editors/text_edit_window.h"
#include "tests/app/main_window_fixture.h"
#include "tests/support/accessible.h"
#include "toolkit/dialogs.h"

namespace {

using testsupport::accessibleName;
using testsupport::unnamedFocusableControls;

class AccessibleNames : public MainWindowTest {
 protected:
  void SetUp() override {
    loadBook("Title\r\nfirst line\r\nsecond line\r\n");
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }
};

// window picks a top-level widget by object name, control a child of it, and name is the
// accessible name it must have.
struct NamedControl {
  const char* window;  // the window's object name
  const char* control;
  const char* name;
};

// Where a control has a caption, its name is the caption's words; where it has none, its
// tooltip's, or its window's caption.
TEST_F(AccessibleNames, EveryControlCarriesItsName) {
  // The page editor, the help and the help editor are opened first, so every window of the table
  // is on screen.
  menuEntry("mnuEditPages")->trigger();
  menuEntry("mnuHelp")->trigger();
  auto* help = waitForActive<FolioraHelp>();
  ASSERT_NE(help, nullptr);
  QTest::mouseClick(testsupport::child<QPushButton>(help, "cmdEditHelp"), Qt::LeftButton);
  const NamedControl rows[] = {
      {"FolioraSetup", "txtBookTextFile", "Currently Loaded Text File"},
      {"FolioraSetup", "LstText", "Displays unformated text"},
      {"FolioraSetup", "txtThisPage", "Current Page"},
      {"FolioraSetup", "cmdPreviousPage", "Previous page"},
      {"FolioraSetup", "cmdNextPage", "Next page"},
      {"FolioraSetup", "lstPages(0)", "Left hand Page"},
      {"FolioraSetup", "lstPages(1)", "Right hand Page"},
      {"FolioraTextEdit", "TextDisplay", "Foliora Text Edit"},
      {"FolioraTextEdit", "cmdSave", "Save"},
      {"FolioraHelp", "lstHelp", "Foliora Help"},
      {"FolioraHelp", "cmdEditHelp", "Edit Help"},
      {"FolioraHelpEdit", "TextDisplay", "Help Edit"},
      {"FolioraHelpEdit", "cmdSave", "Save"},
  };
  for (const NamedControl& row : rows) {
    SCOPED_TRACE(std::string(row.window) + " " + row.control);
    QWidget* shown = nullptr;
    // The last top-level widget with that object name is the one taken.
    for (QWidget* topLevel : QApplication::topLevelWidgets()) {
      if (topLevel->objectName() == QLatin1String(row.window)) shown = topLevel;
    }
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(accessibleName(testsupport::child<QWidget>(shown, row.control)), row.name);
    // No control that takes the focus may be left without a name, in any of these windows.
    EXPECT_EQ(unnamedFocusableControls(shown), QStringList());
    // Each is read as a window with its title, not as a nameless part of something.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(shown)->role(), QAccessible::Window);
    EXPECT_EQ(accessibleName(shown), shown->windowTitle());
  }
}

TEST_F(AccessibleNames, MenuEntriesAreReadWithoutTheirAccessKeyMarks) {
  QStringList read;
  // For each entry in menu order, the bar's accessible children are searched for the one standing
  // for that action, so read keeps the menu's order.
  for (QAction* action : window->menuBar()->actions()) {
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(window->menuBar());
    for (int i = 0; i < bar->childCount(); ++i) {
      if (bar->child(i)->object() == action) read << bar->child(i)->text(QAccessible::Name);
    }
  }
  // The names carry no "&" marks; an ellipsis stays as part of the text.
  EXPECT_EQ(read, QStringList({"Load Text File", "Print This Page", "Print Booklet…",
                               "Save as PDF…", "Edit Pages", "Help", "About", "Recent"}));
}

TEST_F(AccessibleNames, BookLineListShowsItsRowsAsAList) {
  QWidget* lines = control<QWidget>("LstText");
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(lines);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->role(), QAccessible::List);
  // One accessible child for each book entry.
  ASSERT_EQ(list->childCount(), window->book().entryCount());
  // Each row is read by the text the list shows for it.
  const QAbstractItemModel* rows = static_cast<QAbstractItemView*>(lines)->model();
  QStringList read;
  QStringList shown;
  // The first six rows' accessible names must match the model's display text, row for row.
  for (int row = 0; row < 6; ++row) {
    read << list->child(row)->text(QAccessible::Name);
    shown << rows->index(row, 0).data().toString();
  }
  EXPECT_EQ(read, shown);
  // The row is found by its text; if it is missing, the message shows every row read.
  const int secondLine = int(read.indexOf("second line"));
  ASSERT_GE(secondLine, 0) << read.join('|').toStdString();
  QAccessibleInterface* second = list->child(secondLine);
  EXPECT_EQ(second->role(), QAccessible::ListItem);
  EXPECT_EQ(second->parent(), list);
  EXPECT_EQ(list->indexOfChild(second), secondLine);
  EXPECT_EQ(list->child(secondLine), second);  // the same row object each time it is asked for
  // A reader points at a row, and follows the row with the focus.
  EXPECT_EQ(list->childAt(second->rect().center().x(), second->rect().center().y()), second);
  lines->setFocus();
  // Making the row current moves the focus and the selection to it, and the row before must not
  // stay selected.
  static_cast<QAbstractItemView*>(lines)->setCurrentIndex(rows->index(secondLine, 0));
  EXPECT_EQ(list->focusChild(), second);
  EXPECT_TRUE(second->state().focused);
  EXPECT_TRUE(second->state().selected);
  EXPECT_FALSE(list->child(secondLine - 1)->state().selected);

  // Another book: the rows read what it holds.
  loadBook("Other\r\nonly line\r\n", "other.txt");
  ASSERT_EQ(list->childCount(), window->book().entryCount());
  // The row that read "first line" now reads "only line", as each book's second line takes the
  // same row.
  EXPECT_EQ(list->child(secondLine - 1)->text(QAccessible::Name), "only line");
  // One past the last row gives null rather than a row.
  EXPECT_EQ(list->child(list->childCount()), nullptr);
}

TEST_F(AccessibleNames, MessageBoxIsReadAsItsCaptionAndText) {
  // The text uses "\n\r" separators, as the About box sends it.
  const auto box =
      toolkit::makeMessageBox(window.get(), "MajorVer=1\n\rMinorVer=2\n\r",
                              "This Software Title=Foliora", toolkit::kOkOnly, QMessageBox::Ok);
  box->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(box.get());
  EXPECT_EQ(face->text(QAccessible::Name), "This Software Title=Foliora");
  QStringList texts;
  for (int i = 0; i < face->childCount(); ++i) {
    if (face->child(i)->role() == QAccessible::StaticText) {
      texts << face->child(i)->text(QAccessible::Name);
    }
  }
  // The box's text is read with each "\n\r" pair turned into a single line break.
  EXPECT_TRUE(texts.contains("MajorVer=1\nMinorVer=2\n")) << texts.join('|').toStdString();
  EXPECT_EQ(unnamedFocusableControls(box.get()), QStringList());
}

}  // namespace
