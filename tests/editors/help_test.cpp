/*
 * Drives the help viewer through the main window's Help menu entry and checks what its list shows:
 * each line of the help file in the test folder, a notice naming the places searched when there is
 * none, and a refusal for a file past the editors' size limit or one that is not a regular file.
 * The viewer's edit button opens a text editor on the same file, and saving there, by button or
 * Escape, writes the file that the viewer shows once it is activated again. A second Help request
 * brings back the window already open.
 */
#include <sys/stat.h>

#include <QListWidget>
#include <QPlainTextEdit>

#include "editors/foliora_help.h"
#include "editors/text_edit_window.h"
#include "tests/app/main_window_fixture.h"

namespace {

class Help : public MainWindowTest {
 protected:
  // Each test waits for the main window to be active, so the menu entry triggered afterwards acts
  // on a window that has focus; the ASSERT ends the test if activation never comes.
  void SetUp() override {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }

  // Triggers the Help entry and returns the help window once it is active; every caller checks the
  // result against null before using it.
  FolioraHelp* openHelp() {
    menuEntry("mnuHelp")->trigger();
    return waitForActive<FolioraHelp>();
  }
  static QStringList entriesOf(QWidget* help) {
    return testsupport::rowsOf(testsupport::child<QListWidget>(help, "lstHelp"));
  }
  // The first place the viewer is expected to look for its file; tests write a file or make a FIFO
  // at this path.
  QString helpFile() const {
    return QString::fromStdString((dir.path() / "FolioraHelp.txt").string());
  }
};

TEST_F(Help, ViewerListsEveryLineOfTheHelpFile) {
  // CRLF ends are taken off and the empty middle line is kept as an empty entry, giving three
  // entries.
  dir.write("FolioraHelp.txt", "first\r\n\r\nthird\r\n");
  FolioraHelp* help = openHelp();
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->windowTitle(), "Foliora Help");
  EXPECT_EQ(entriesOf(help), QStringList({"first", "", "third"}));
}

TEST_F(Help, MissingHelpFileIsSaidWithThePlacesLookedIn) {
  FolioraHelp* help = openHelp();
  ASSERT_NE(help, nullptr);
  const QStringList entries = entriesOf(help);
  ASSERT_GE(entries.size(), 2);
  EXPECT_EQ(entries[0], "No help file was found. Looked for:");
  EXPECT_EQ(entries[1], "  " + helpFile());
  // The installed copy is looked for next, beside the program.
  if (entries.size() > 2) {
    EXPECT_TRUE(entries[2].endsWith("/share/foliora/FolioraHelp.txt"));
  }
  // The missing file is reported inside the list itself, not through a message box.
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(Help, HelpFileOverTheEditorsLimitIsRefusedAsTheyRefuseIt) {
  // 64999 x and the newline make 65000 bytes, which are accepted; the second write has 65001 bytes
  // and passes the limit.
  dir.write("FolioraHelp.txt", std::string(64999, 'x') + "\n");
  FolioraHelp* help = openHelp();
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(entriesOf(help).size(), 1);

  dir.write("FolioraHelp.txt", std::string(65000, 'x') + "\n");
  // activate() reads the file again, so the larger content is checked without reopening the
  // window: the list empties and one OK message reports the refusal.
  help->activate();
  EXPECT_EQ(entriesOf(help), QStringList());
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, "The file is too large to open.");
  EXPECT_EQ(dialogs.messages[0].caption, "Foliora");
}

TEST_F(Help, FifoAsTheHelpFileIsRefusedAtOnce) {
  // Opening a FIFO for reading blocks until a writer opens it, so the viewer must refuse it by its
  // file type rather than by a failed read.
  ASSERT_EQ(mkfifo(helpFile().toLocal8Bit().constData(), 0644), 0);
  FolioraHelp* help = openHelp();
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(entriesOf(help),
            QStringList({"Cannot read \"" + helpFile() + "\": it is not a regular file"}));
}

TEST_F(Help, EditHelpThenSaveShowsTheChangeInTheViewer) {
  dir.write("FolioraHelp.txt", "old line\n");
  FolioraHelp* help = openHelp();
  ASSERT_NE(help, nullptr);
  QTest::mouseClick(testsupport::child<QPushButton>(help, "cmdEditHelp"), Qt::LeftButton);
  auto* editor = waitForActive<TextEditWindow>();
  ASSERT_NE(editor, nullptr);
  // The editor opened from help has its own object name and caption, apart from the book editor's.
  EXPECT_EQ(editor->objectName(), "FolioraHelpEdit");
  EXPECT_EQ(editor->windowTitle(), "Help Edit  " + helpFile());

  auto* text = testsupport::child<QPlainTextEdit>(editor, "TextDisplay");
  text->selectAll();
  QTest::keyClicks(text, "new line");
  // The fixture's clock fixes the time in the saved caption: 9:05 is shown as 09:05 AM.
  clock.time = QTime(9, 5);
  QTest::mouseClick(testsupport::child<QPushButton>(editor, "cmdSave"), Qt::LeftButton);
  EXPECT_EQ(editor->windowTitle(), "Help Edit " + helpFile() + " - Saved 09:05 AM");

  // Coming back to the viewer makes it read the file again and list the saved text.
  help->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(help));
  EXPECT_EQ(entriesOf(help), QStringList({"new line"}));
}

TEST_F(Help, FirstSaveOfTheHelpEditorCreatesTheHelpFile) {
  FolioraHelp* help = openHelp();
  ASSERT_NE(help, nullptr);
  QTest::mouseClick(testsupport::child<QPushButton>(help, "cmdEditHelp"), Qt::LeftButton);
  auto* editor = waitForActive<TextEditWindow>();
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(testsupport::child<QPlainTextEdit>(editor, "TextDisplay"), "written");
  // Escape saves: with no help file yet the save creates it, and the line gets the CRLF end that a
  // new empty file takes.
  QTest::keyClick(testsupport::child<QPlainTextEdit>(editor, "TextDisplay"), Qt::Key_Escape);
  EXPECT_EQ(testsupport::readBytes(helpFile().toStdString()), "written\r\n");
}

TEST_F(Help, EachWindowKindOpensOnce) {
  FolioraHelp* help = openHelp();
  ASSERT_NE(help, nullptr);
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  // The second request returns the open viewer instead of a new one; the loop below counts
  // top-level help windows to confirm there is only one.
  EXPECT_EQ(openHelp(), help);
  int helpWindows = 0;
  for (QWidget* top : QApplication::topLevelWidgets())
    helpWindows += qobject_cast<FolioraHelp*>(top) != nullptr;
  EXPECT_EQ(helpWindows, 1);
}

}  // namespace
