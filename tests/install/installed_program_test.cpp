// Runs from the bin/ folder of an installed Foliora (install_test.sh copies it there), so the
// program's own lookup finds the installed files, as the installed foliora would. The
// program starts in an empty folder, as when it is started from a desktop menu.
#include <QFileInfo>
#include <QListWidget>
#include <QPlainTextEdit>

#include "editors/foliora_help.h"
#include "editors/text_edit_window.h"
#include "tests/app/main_window_fixture.h"
#include "textfile/program_files.h"

namespace {

// The help file as the source tree holds it, which the install copies.
std::string sourceHelp() { return testsupport::readBytes(FOLIORA_SOURCE_HELP_FILE); }
// Takes the bytes up to the first CR or LF; with neither, npos makes substr keep the whole string,
// so "ab\r\ncd" gives "ab" and "ab" stays "ab".
QString firstLineOf(const std::string& bytes) {
  return QString::fromStdString(bytes.substr(0, bytes.find_first_of("\r\n")));
}

// Each test needs an installed help file: SetUp stops the test without one, then shows the window
// and waits for it to be active before any menu entry is triggered.
class InstalledProgram : public MainWindowTest {
 protected:
  void SetUp() override {
    installedHelp = textfile::installedFilesFolder() + QStringLiteral("/FolioraHelp.txt");
    ASSERT_TRUE(QFileInfo(installedHelp).isFile())
        << "no installed help at " << installedHelp.toStdString()
        << ": run this program from the bin/ folder of an install";
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }

  // Triggers the help menu entry and returns the help window that becomes active; the tests check
  // it against null before use.
  FolioraHelp* openHelp() {
    menuEntry("mnuHelp")->trigger();
    return waitForActive<FolioraHelp>();
  }
  static QListWidget* listOf(FolioraHelp* help) {
    return testsupport::child<QListWidget>(help, "lstHelp");
  }

  QString installedHelp;
};

TEST_F(InstalledProgram, HelpFromAnEmptyFolderShowsTheInstalledHelp) {
  FolioraHelp* help = openHelp();
  ASSERT_NE(help, nullptr);
  // More than one row shows a whole help file was loaded, and matching the source tree's first
  // line shows it is the installed copy, found although the start folder is empty.
  ASSERT_GT(listOf(help)->count(), 1);
  EXPECT_EQ(listOf(help)->item(0)->text(), firstLineOf(sourceHelp()));
}

TEST_F(InstalledProgram, AHelpFileInTheStartDirectoryWins) {
  // A one-line help file in the start folder must replace the installed one: the list holds just
  // its one row, without the CR LF.
  dir.write("FolioraHelp.txt", "my own help\r\n");
  FolioraHelp* help = openHelp();
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(testsupport::rowsOf(listOf(help)), QStringList({"my own help"}));
}

TEST_F(InstalledProgram, HelpEditorOpensTheInstalledTextAndSavesIntoTheStartDirectory) {
  // Snapshot of the installed help, so the check after saving can show that the edit left it byte
  // for byte unchanged.
  const std::string installedBefore = testsupport::readBytes(installedHelp.toStdString());
  FolioraHelp* help = openHelp();
  ASSERT_NE(help, nullptr);
  QTest::mouseClick(testsupport::child<QPushButton>(help, "cmdEditHelp"), Qt::LeftButton);
  auto* editor = waitForActive<TextEditWindow>();
  ASSERT_NE(editor, nullptr);
  // The save target is the start folder's help file, though the editor's text comes from the
  // installed one.
  const QString saved = QString::fromStdString((dir.path() / "FolioraHelp.txt").string());
  EXPECT_EQ(editor->windowTitle(), "Help Edit  " + saved);
  auto* text = testsupport::child<QPlainTextEdit>(editor, "TextDisplay");
  EXPECT_TRUE(text->toPlainText().startsWith(firstLineOf(sourceHelp()) + '\n'));

  // Moving to the start makes the typed text a prefix of the first line, which the saved file's
  // first six bytes then show.
  text->moveCursor(QTextCursor::Start);
  QTest::keyClicks(text, "Mine: ");
  QTest::mouseClick(testsupport::child<QPushButton>(editor, "cmdSave"), Qt::LeftButton);
  EXPECT_EQ(testsupport::readBytes(saved.toStdString()).substr(0, 6), "Mine: ");
  EXPECT_EQ(testsupport::readBytes(installedHelp.toStdString()), installedBefore);

  // Once the help window is active again, its first row must show the start folder's saved file
  // rather than the installed one.
  help->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(help));
  EXPECT_EQ(listOf(help)->item(0)->text(), "Mine: " + firstLineOf(sourceHelp()));
}

TEST_F(InstalledProgram, AboutShowsTheInstalledVersionLines) {
  menuEntry("mnuAbout")->trigger();
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_TRUE(dialogs.messages[0].caption.startsWith("This Software "))
      << dialogs.messages[0].caption.toStdString();
  EXPECT_TRUE(dialogs.messages[0].text.contains("MajorVer"))
      << dialogs.messages[0].text.toStdString();
}

}  // namespace
