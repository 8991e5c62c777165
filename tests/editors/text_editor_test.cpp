/*
 * Checks the book text editor reached through the main window's Edit Pages entry: what it shows of
 * a loaded file, and what Save or Escape write back. Each test loads a book into the test folder,
 * opens the editor, types into its text box and then reads the file's bytes, checking that lines
 * left alone keep their encoding and line ends, that failed or refused saves leave the file as it
 * was and say why, and that changes made on disk are reloaded or asked about. The fixture's
 * recorded dialogs supply the user's answers, and its clock gives the time shown in captions.
 */
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QClipboard>
#include <QFile>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <csignal>
#include <cstdio>
#include <filesystem>

#include "editors/text_edit_window.h"
#include "tests/app/main_window_fixture.h"

namespace {

using testsupport::readBytes;

class BookEditor : public MainWindowTest {
 protected:
  // The main window must be active before its menus are used, as in every window test here.
  void SetUp() override {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }

  // Loads a book and opens it in the book text editor through Edit Pages.
  TextEditWindow* openEditor(const std::string& text) {
    // The path is kept so that tests can read the file's bytes back after saving.
    path = loadBook(text);
    return editPages();
  }
  // Chooses Edit Pages in the main window, as a user would: the main window comes first.
  TextEditWindow* editPages() {
    window->activateWindow();
    // ADD_FAILURE rather than ASSERT, since gtest's fatal assertions can only be used in functions
    // that return void and this helper returns the editor.
    if (!QTest::qWaitForWindowActive(window.get())) ADD_FAILURE() << "main window not active";
    menuEntry("mnuEditPages")->trigger();
    // When an editor is already open the same window comes back, which tests comparing editPages()
    // with an earlier editor rely on.
    return waitForActive<TextEditWindow>();
  }
  static QPlainTextEdit* textOf(QWidget* editor) {
    return testsupport::child<QPlainTextEdit>(editor, "TextDisplay");
  }
  // Types text at the end of a line (counted from 0); "\n" presses Return.
  static void typeAtEndOfLine(QPlainTextEdit* text, int line, const QString& typed) {
    QTextCursor cursor(text->document()->findBlockByNumber(line));
    cursor.movePosition(QTextCursor::EndOfBlock);
    text->setTextCursor(cursor);
    for (const QChar c : typed) {
      if (c == QLatin1Char('\n')) {
        QTest::keyClick(text, Qt::Key_Return);
      } else {
        // Each character goes as a key event carrying only its text, so symbols such as é or ↵
        // arrive as typed input without a key code of their own.
        QTest::sendKeyEvent(QTest::Click, text, Qt::Key_unknown, QString(c), Qt::NoModifier);
      }
    }
  }
  static void clickSave(QWidget* editor) {
    QTest::mouseClick(testsupport::child<QPushButton>(editor, "cmdSave"), Qt::LeftButton);
  }
  // Moves activation to the main window and back to the editor.
  void switchAwayAndBack(QWidget* editor) {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Activating the editor again is what makes it compare its text with the file on disk.
    editor->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
  }
  std::string bytesOf(const QString& file) const { return readBytes(file.toStdString()); }

  // Set by openEditor or loadBook; the book's file in the test folder.
  QString path;
};

// Mixed LF and CRLF ends show as plain line breaks, yet an unchanged save writes the original
// bytes back, missing final line end included.
TEST_F(BookEditor, ThreeLinesSavedUnchangedKeepEveryByte) {
  TextEditWindow* editor = openEditor("one\ntwo\r\nthree");
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(textOf(editor)->toPlainText(), "one\ntwo\nthree");
  EXPECT_EQ(QApplication::focusWidget(), textOf(editor));
  // Tab moves focus to Save instead of entering a tab character into the text.
  QTest::keyClick(textOf(editor), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), testsupport::child<QWidget>(editor, "cmdSave"));
  clickSave(editor);
  EXPECT_EQ(bytesOf(path), "one\ntwo\r\nthree");
}

TEST_F(BookEditor, CaptionsNameTheFileWhileEditingAndTheTimeOfSaving) {
  TextEditWindow* editor = openEditor("a\n");
  ASSERT_NE(editor, nullptr);
  // Unsaved, the caption has two spaces before the path; after a save it has one, then the time in
  // 12-hour form, so 21:05 is shown as 09:05 PM and 0:30 as 12:30 AM.
  EXPECT_EQ(editor->windowTitle(), "Foliora Text Edit  " + path);
  clock.time = QTime(21, 5);
  clickSave(editor);
  EXPECT_EQ(editor->windowTitle(), "Foliora Text Edit " + path + " - Saved 09:05 PM");
  clock.time = QTime(0, 30);
  QTest::keyClick(textOf(editor), Qt::Key_Escape);  // Escape saves too
  EXPECT_EQ(editor->windowTitle(), "Foliora Text Edit " + path + " - Saved 12:30 AM");
}

TEST_F(BookEditor, SavingLaysTheBookOutAgain) {
  TextEditWindow* editor = openEditor("first\nsecond\n");
  ASSERT_NE(editor, nullptr);
  // Before the edit "second" is row 3 of the second page list; the #NP line inserted after "first"
  // moves it onto page 2 once the save lays the book out again.
  EXPECT_EQ(pageList(1)->item(3)->text(), "second");
  QTextCursor cursor = textOf(editor)->textCursor();
  cursor.movePosition(QTextCursor::Start);
  cursor.movePosition(QTextCursor::EndOfLine);
  textOf(editor)->setTextCursor(cursor);
  QTest::keyClick(textOf(editor), Qt::Key_Return);  // no default button: Enter breaks the line
  QTest::keyClicks(textOf(editor), "#NP");
  clickSave(editor);
  EXPECT_EQ(bytesOf(path), "first\n#NP\nsecond\n");
  EXPECT_EQ(pageList(1)->item(3)->text(), "");  // page 1 keeps only "first"
  typePage("2");
  clickPageField();
  EXPECT_EQ(pageList(0)->item(2)->text(), "second");  // now on page 2
}

TEST_F(BookEditor, SizeLimitIs65000Bytes) {
  // 64999 y would be accepted as 65000 bytes with the newline; the next file has 65001 bytes and
  // is refused.
  TextEditWindow* editor = openEditor(std::string(64999, 'x') + "\n");
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_EQ(textOf(editor)->toPlainText().size(), 64999);

  const std::string large = std::string(65000, 'y') + "\n";
  const QString largePath = writeBook("large.txt", large);
  loadThroughMenu(largePath);
  // Edit Pages on the new, too large book reuses the same editor and reports the size in one
  // OK-only message.
  ASSERT_EQ(editPages(), editor);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, "The file is too large to open.");
  EXPECT_EQ(dialogs.messages[0].caption, "Foliora");
  EXPECT_EQ(dialogs.messages[0].style, toolkit::kOkOnly);

  // Nothing of the refused file can be typed over, and Save says why it writes nothing.
  EXPECT_TRUE(textOf(editor)->isReadOnly());
  // The refused file is not shown, so the box is empty and read-only.
  EXPECT_EQ(textOf(editor)->toPlainText(), "");
  QTest::keyClicks(textOf(editor), "lost?");
  // Typing into the read-only box changes nothing, so nothing is unsaved; yet Save and Escape each
  // add a message, three in all.
  EXPECT_FALSE(editor->hasUnsavedChanges());
  clickSave(editor);
  QTest::keyClick(textOf(editor), Qt::Key_Escape);
  ASSERT_EQ(dialogs.messages.size(), 3u);
  EXPECT_EQ(dialogs.messages[2].text, "Nothing was saved: the file is too large to open.");
  // The refused file keeps its bytes and the caption keeps the two-space unsaved form.
  EXPECT_EQ(bytesOf(largePath), large);
  EXPECT_EQ(editor->windowTitle(), "Foliora Text Edit  " + largePath);
}

TEST_F(BookEditor, FailedSaveKeepsTheOldFileAndSaysWhy) {
  TextEditWindow* editor = openEditor("kept\n");
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(textOf(editor), "typed ");
  // The read-only mode makes the save fail; the typing stays in the editor as unsaved.
  chmod(path.toLocal8Bit().constData(), 0444);
  clickSave(editor);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, "Cannot write \"" + path + "\": the file is read-only");
  EXPECT_EQ(bytesOf(path), "kept\n");
  EXPECT_FALSE(editor->windowTitle().contains("Saved"));
  EXPECT_TRUE(editor->hasUnsavedChanges());

  chmod(path.toLocal8Bit().constData(), 0644);
  // With the whole test folder removed the second save fails for another reason, so only the
  // message's start is checked, not the system's reason text.
  std::filesystem::remove_all(dir.path());
  clickSave(editor);
  ASSERT_EQ(dialogs.messages.size(), 2u);
  EXPECT_TRUE(dialogs.messages[1].text.startsWith("Cannot write \"" + path + "\": "));
  EXPECT_FALSE(editor->windowTitle().contains("Saved"));
}

TEST_F(BookEditor, SaveKeepsHardLinksAndReportsAFileSizeLimit) {
  TextEditWindow* editor = openEditor("linked\n");
  ASSERT_NE(editor, nullptr);
  const std::string otherName = dir.path() / "other-name.txt";
  // The hard link gives the file a second name; writing into the same file makes the new text show
  // under both names.
  ASSERT_EQ(link(path.toLocal8Bit().constData(), otherName.c_str()), 0);
  QTest::keyClicks(textOf(editor), "still ");
  clickSave(editor);
  EXPECT_EQ(readBytes(otherName), "still linked\n");

  // Past the limit the program is not killed: the signal is ignored, as the program does.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
  // 20 bytes hold "still linked\n" (13 bytes) but not "and longer still linked\n" (24); with
  // SIGXFSZ ignored the write fails with EFBIG, whose system text is "File too large".
  const rlimit small{20, limit.rlim_max};  // the old text fits, the new one does not
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  QTest::keyClicks(textOf(editor), "and longer ");
  clickSave(editor);
  setrlimit(RLIMIT_FSIZE, &limit);
  std::signal(SIGXFSZ, oldHandler);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, "Cannot write \"" + path + "\": File too large");
  // The failed save leaves the old content whole and the typing unsaved.
  EXPECT_EQ(bytesOf(path), "still linked\n");
  EXPECT_TRUE(editor->hasUnsavedChanges());
}

TEST_F(BookEditor, SaveSaysWhereACutOffSaveKeptTheOldContent) {
  TextEditWindow* editor = openEditor("linked\n");
  ASSERT_NE(editor, nullptr);
  ASSERT_EQ(link(path.toLocal8Bit().constData(), (dir.path() / "other-name.txt").c_str()), 0);
  // What a save killed halfway leaves beside a file written in place: its old content.
  struct stat file {};
  ASSERT_EQ(stat(path.toLocal8Bit().constData(), &file), 0);
  char name[64];
  // The backup name is built from the file's device and inode numbers in hex, so the editor can
  // tie a backup to this file whatever name it was opened by.
  std::snprintf(name, sizeof name, ".foliora-backup-%llx-%llx-Ab12Cd",
                static_cast<unsigned long long>(file.st_dev),
                static_cast<unsigned long long>(file.st_ino));
  const QString backup = QString::fromStdString(dir.write(name, "the content before\n"));
  // The backup is made owner-only, mode 0600, before the save comes across it.
  ASSERT_EQ(chmod(backup.toLocal8Bit().constData(), 0600), 0);
  QTest::keyClicks(textOf(editor), "saved ");
  clickSave(editor);
  EXPECT_EQ(bytesOf(path), "saved linked\n");
  ASSERT_EQ(dialogs.messages.size(), 1u);
  // The save still succeeds and leaves the backup as found, but one message says where the old
  // content is kept.
  EXPECT_EQ(dialogs.messages[0].text, "An earlier write of \"" + path +
                                          "\" was cut off; the content it replaced is kept in \"" +
                                          backup + "\"");
  EXPECT_EQ(bytesOf(backup), "the content before\n");
  EXPECT_TRUE(editor->windowTitle().contains("Saved"));
}

// After a save killed halfway the book is part new, part old: opening it says so at once.
TEST_F(BookEditor, LoadAndEditPagesSayAtOnceWhereACutOffSaveKeptTheOldContent) {
  const QString book = writeBook("book.txt", "half new\n");
  ASSERT_EQ(link(book.toLocal8Bit().constData(), (dir.path() / "other-name.txt").c_str()), 0);
  struct stat file {};
  ASSERT_EQ(stat(book.toLocal8Bit().constData(), &file), 0);
  char name[64];
  std::snprintf(name, sizeof name, ".foliora-backup-%llx-%llx-Ab12Cd",
                static_cast<unsigned long long>(file.st_dev),
                static_cast<unsigned long long>(file.st_ino));
  const QString backup = QString::fromStdString(dir.write(name, "the content before\n"));
  ASSERT_EQ(chmod(backup.toLocal8Bit().constData(), 0600), 0);
  const QString notice = "An earlier write of \"" + book +
                         "\" was cut off; the content it replaced is kept in \"" + backup + "\"";

  // Loading the book and opening Edit Pages each report the backup, so the same notice appears
  // twice.
  loadThroughMenu(book);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, notice);
  ASSERT_NE(editPages(), nullptr);
  ASSERT_EQ(dialogs.messages.size(), 2u);
  EXPECT_EQ(dialogs.messages[1].text, notice);
  EXPECT_EQ(bytesOf(backup), "the content before\n") << "left for the user";
}

TEST_F(BookEditor, SaveReportsAFullDisk) {
  path = loadBook("on disk\n");
  // /dev/full takes no byte: each write fails as on a disk that has filled up.
  std::filesystem::remove(path.toStdString());
  // The book's name now points to /dev/full, so opening Edit Pages already adds a message before
  // anything is typed.
  std::filesystem::create_symlink("/dev/full", path.toStdString());
  TextEditWindow* editor = editPages();
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(textOf(editor), "typed");
  clickSave(editor);
  ASSERT_EQ(dialogs.messages.size(), 2u);  // the first says the book cannot be read
  // The system's text for ENOSPC, which each write to /dev/full fails with.
  EXPECT_EQ(dialogs.messages[1].text, "Cannot write \"" + path + "\": No space left on device");
  EXPECT_TRUE(editor->hasUnsavedChanges());
}

TEST_F(BookEditor, ActivationReloadsACleanEditorAndKeepsTyping) {
  TextEditWindow* editor = openEditor("old\n");
  ASSERT_NE(editor, nullptr);
  dir.write("book.txt", "changed on disk\n");
  // With no typing the editor is clean, so coming back to it reloads the file from disk.
  switchAwayAndBack(editor);
  EXPECT_EQ(textOf(editor)->toPlainText(), "changed on disk");

  QTest::keyClicks(textOf(editor), "my typing ");
  dir.write("book.txt", "changed again\n");
  switchAwayAndBack(editor);
  // Once typed into, the editor keeps its text and leaves the second change on disk unread.
  EXPECT_EQ(textOf(editor)->toPlainText(), "my typing changed on disk");
}

// A file as read, and as saved after typing at the end of one line; saved without a change,
// it keeps every byte.
struct FileCase {
  const char* name;
  // The file's bytes before the editor opens it; an unchanged save must give them back.
  std::string read;
  QString shown;  // what the text box shows
  // Line index, from 0, at whose end typed is entered; a "\n" in typed presses Return.
  int editedLine;
  QString typed;
  // The exact bytes expected after that edit and a second save.
  std::string savedEdited;
};

// Runs the book editor fixture once for each FileCase row below.
class EditorFiles : public BookEditor, public testing::WithParamInterface<FileCase> {};

TEST_P(EditorFiles, SaveWritesBackEveryLineTheUserLeftAlone) {
  const FileCase& c = GetParam();
  TextEditWindow* editor = openEditor(c.read);
  ASSERT_NE(editor, nullptr);
  QStringList blocks;  // the plain text would show a no-break space as a space
  for (QTextBlock b = textOf(editor)->document()->begin(); b.isValid(); b = b.next()) {
    blocks << b.text();
  }
  EXPECT_EQ(blocks.join('\n'), c.shown);
  clickSave(editor);
  // Saved unchanged first, the file must equal c.read byte for byte before the edit is tried.
  EXPECT_EQ(bytesOf(path), c.read);
  typeAtEndOfLine(textOf(editor), c.editedLine, c.typed);
  clickSave(editor);
  EXPECT_EQ(bytesOf(path), c.savedEdited);
  // No row may raise a message or a question: each case saves quietly.
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_TRUE(dialogs.questions.empty());
}

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

// Each row is named by its name field, so a failure names its row. Rows mix Windows-1252 and UTF-8
// lines, symbols shown in place of separators, and line-end rules: in the line-end row the new
// line typed after "c" gets LF, the end of two of the four lines (b and d), against one CR and one
// CRLF, while "c" keeps its CRLF.
INSTANTIATE_TEST_SUITE_P(
    Table, EditorFiles,
    testing::Values(FileCase{"NoBreakSpaceInUtf8",
                             "a\xc2\xa0"
                             "b\nc\n",
                             u("a\u00a0b\nc"), 0, "!",
                             "a\xc2\xa0"
                             "b!\nc\n"},
                    FileCase{"NoBreakSpaceInWindows1252",
                             "a\xa0"
                             "b\nc\n",
                             u("a\u00a0b\nc"), 0, u("é"),
                             "a\xa0"
                             "b\xe9\nc\n"},
                    FileCase{"SeparatorsAndFrameMarksShowAsStandIns",
                             "x\xe2\x80\xa8y\xe2\x80\xa9z\xef\xb7\x90\xef\xb7\x91\nnext",
                             u("x\u21b5y\u204bz\u2b1a\u2327\nnext"), 0, "!",
                             "x\xe2\x80\xa8y\xe2\x80\xa9z\xef\xb7\x90\xef\xb7\x91!\nnext"},
                    FileCase{"StandInSymbolsTypedAfterAStandInStaySymbols", "x\xe2\x80\xa9\n",
                             u("x\u204b"), 0, u("\u21b5\u204b\u2b1a\u2327"),
                             "x\xe2\x80\xa9\xe2\x86\xb5\xe2\x81\x8b\xe2\xac\x9a\xe2\x8c\xa7\n"},
                    FileCase{"MostlyUtf8WithOneStrayByte", "\xc3\xbc ok\nstray \xe9\nplain\n",
                             u("ü ok\nstray é\nplain"), 2, u("ü"),
                             "\xc3\xbc ok\nstray \xe9\nplain\xc3\xbc\n"},
                    FileCase{"Windows1252QuotesAndEuro", "\x93quoted\x94 \x80\nplain\n",
                             u("\u201cquoted\u201d \u20ac\nplain"), 0, u("\u2013"),
                             "\x93quoted\x94 \x80\x96\nplain\n"},
                    FileCase{"ControlCharactersStayAsTheyAre",
                             "a\x01"
                             "b\x7f\n",
                             u("a\x01"
                               "b\x7f"),
                             0, "!",
                             "a\x01"
                             "b\x7f!\n"},
                    FileCase{"Utf8ByteOrderMark", "\xef\xbb\xbfone\ntwo\n", "one\ntwo", 0, "!",
                             "\xef\xbb\xbfone!\ntwo\n"},
                    FileCase{"NewLineTakesTheEncodingOfMostLines",
                             "\xe9"
                             "a\n\xe9"
                             "b\n",
                             u("éa\néb"), 1, u("\nü"),
                             "\xe9"
                             "a\n\xe9"
                             "b\n\xfc\n"},
                    FileCase{"EachLineKeepsItsLineEndNewOnesTakeTheMostCommon", "a\rb\nc\r\nd\n",
                             "a\nb\nc\nd", 2, "\nnew", "a\rb\nc\r\nnew\nd\n"},
                    FileCase{"MissingFinalLineEndStaysMissing", "a\nb", "a\nb", 1, "!", "a\nb!"},
                    FileCase{"EmptyFileStaysEmptyAndTakesCrlf", "", "", 0, "x", "x\r\n"}),
    [](const testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

TEST_F(BookEditor, LinesKeepTheirIdentityByTheirBlocks) {
  // Two lines that read alike but were written in different encodings.
  TextEditWindow* editor = openEditor("caf\xe9\ncaf\xc3\xa9\nend\n");
  ASSERT_NE(editor, nullptr);
  QTextCursor cursor(textOf(editor)->document());
  cursor.movePosition(QTextCursor::Down, QTextCursor::KeepAnchor);
  textOf(editor)->setTextCursor(cursor);
  // Selecting from the start down one line and deleting removes the whole first block, and the
  // save keeps the UTF-8 line's bytes, so lines are matched by block, not by their text.
  QTest::keyClick(textOf(editor), Qt::Key_Delete);
  clickSave(editor);
  EXPECT_EQ(bytesOf(path), "caf\xc3\xa9\nend\n");

  // A line pushed into a block of its own by Return at its start keeps its bytes too.
  dir.write("book.txt", "a\n\xe9\n");
  // The clean editor reloads the new content on coming back.
  switchAwayAndBack(editor);
  cursor = QTextCursor(textOf(editor)->document()->findBlockByNumber(1));
  textOf(editor)->setTextCursor(cursor);
  QTest::keyClick(textOf(editor), Qt::Key_Return);
  clickSave(editor);
  EXPECT_EQ(bytesOf(path), "a\n\n\xe9\n");
}

TEST_F(BookEditor, PastedStandInSymbolsAreSavedAsThemselves) {
  TextEditWindow* editor = openEditor("\xe2\x80\xa8x\n");
  ASSERT_NE(editor, nullptr);
  // Pasted beside the stand-in the editor put in, which alone goes back to U+2028.
  QTextCursor cursor(textOf(editor)->document());
  cursor.movePosition(QTextCursor::Right);
  textOf(editor)->setTextCursor(cursor);
  QApplication::clipboard()->setText(u("\u21b5\u204b\u2b1a\u2327"));
  textOf(editor)->paste();
  clickSave(editor);
  // The saved bytes are the original separator, then the four pasted characters each as their own
  // UTF-8 bytes, then x.
  EXPECT_EQ(bytesOf(path), "\xe2\x80\xa8\xe2\x86\xb5\xe2\x81\x8b\xe2\xac\x9a\xe2\x8c\xa7x\n");
}

TEST_F(BookEditor, CharacterTheLineCannotHoldIsRefusedAndTheTypingKept) {
  TextEditWindow* editor = openEditor("caf\xe9\n");
  ASSERT_NE(editor, nullptr);
  // € has a single byte in Windows-1252, the encoding of this line, so it saves; ↵ has none there,
  // so the second save is refused.
  typeAtEndOfLine(textOf(editor), 0, u(" €"));
  clickSave(editor);
  EXPECT_EQ(bytesOf(path), "caf\xe9 \x80\n");
  ASSERT_TRUE(editor->windowTitle().contains("Saved"));

  typeAtEndOfLine(textOf(editor), 0, u(" ↵"));
  clickSave(editor);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text,
            u("Nothing was saved: \"↵\" (U+21B5) on line 1 cannot be written in Windows-1252, "
              "the encoding of that line."));
  EXPECT_EQ(bytesOf(path), "caf\xe9 \x80\n");
  // The refused character stays in the box and the edit stays unsaved, so the user can change it
  // and save again.
  EXPECT_EQ(textOf(editor)->toPlainText(), u("café € ↵"));
  EXPECT_TRUE(editor->hasUnsavedChanges());
  // The earlier save no longer tells what the file holds.
  EXPECT_EQ(editor->windowTitle(), "Foliora Text Edit  " + path);
}

TEST_F(BookEditor, GoneBookIsReportedAndNothingIsWrittenUntilTheUserTypes) {
  // The book is laid out and then deleted before Edit Pages, so the editor opens empty with a read
  // error.
  path = loadBook("kept book\n");
  std::filesystem::remove(path.toStdString());
  TextEditWindow* editor = editPages();
  ASSERT_NE(editor, nullptr);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, "Cannot read \"" + path + "\": No such file or directory");
  EXPECT_EQ(textOf(editor)->toPlainText(), "");

  // Escape with nothing typed says why nothing was written and leaves the file absent, so an
  // untouched editor does not create the missing file.
  QTest::keyClick(textOf(editor), Qt::Key_Escape);
  ASSERT_EQ(dialogs.messages.size(), 2u);
  EXPECT_EQ(dialogs.messages[1].text,
            "Nothing was saved: \"" + path + "\" could not be read (No such file or directory).");
  EXPECT_FALSE(std::filesystem::exists(path.toStdString()));
  EXPECT_EQ(pageList(1)->item(2)->text(), "kept book");  // the laid-out book stays

  // After typing, the save creates the file with CRLF, the end a new file takes, and lays the book
  // out again from it.
  QTest::keyClicks(textOf(editor), "typed anew");
  clickSave(editor);
  EXPECT_EQ(bytesOf(path), "typed anew\r\n");
  EXPECT_EQ(pageList(1)->item(2)->text(), "typed anew");
}

TEST_F(BookEditor, SaveAsksBeforeReplacingAFileChangedOnDisk) {
  TextEditWindow* editor = openEditor("read\n");
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(textOf(editor), "typed ");
  switchAwayAndBack(editor);
  // The typing came before the outside change, so coming back keeps it; the save must then notice
  // the file differs from what was read.
  dir.write("book.txt", "changed outside\n");
  switchAwayAndBack(editor);  // the typing stays; the file is not read again

  // Cancel leaves the outside change in place and the typing unsaved.
  dialogs.okAnswer = false;
  clickSave(editor);
  ASSERT_EQ(dialogs.questions.size(), 1u);
  EXPECT_EQ(dialogs.questions[0].text, "\"" + path +
                                           "\" has changed on disk since it was read. Replace "
                                           "it with the text in this window?");
  EXPECT_EQ(dialogs.defaultAnswers[0], toolkit::DefaultAnswer::Cancel);
  EXPECT_EQ(bytesOf(path), "changed outside\n");
  EXPECT_TRUE(editor->hasUnsavedChanges());

  dialogs.okAnswer = true;
  clickSave(editor);
  EXPECT_EQ(dialogs.questions.size(), 2u);
  // On OK the window's text replaces the outside change.
  EXPECT_EQ(bytesOf(path), "typed read\n");
  QTest::keyClicks(textOf(editor), "more ");
  clickSave(editor);  // what was saved is what the next save compares with
  EXPECT_EQ(dialogs.questions.size(), 2u);
}

TEST_F(BookEditor, SaveAfterTheBookWasDeletedSaysSoAndWritesOnlyOnOk) {
  TextEditWindow* editor = openEditor("read\n");
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(textOf(editor), "typed ");
  // Deleting the file after it was read makes the save ask before writing it again; on Cancel
  // nothing is created and the caption keeps the unsaved form.
  std::filesystem::remove(path.toStdString());
  dialogs.okAnswer = false;
  clickSave(editor);
  ASSERT_EQ(dialogs.questions.size(), 1u);
  EXPECT_EQ(dialogs.questions[0].text,
            "\"" + path +
                "\" was deleted since it was read. Write the text in this window to it "
                "again?");
  EXPECT_EQ(dialogs.defaultAnswers[0], toolkit::DefaultAnswer::Cancel);
  EXPECT_FALSE(std::filesystem::exists(path.toStdString()));
  EXPECT_EQ(editor->windowTitle(), "Foliora Text Edit  " + path);

  dialogs.okAnswer = true;
  clickSave(editor);
  EXPECT_EQ(bytesOf(path), "typed read\n");
}

TEST_F(BookEditor, AnotherBookAsksAboutTypingInTheFirst) {
  TextEditWindow* editor = openEditor("first book\n");
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(textOf(editor), "typed ");
  const QString second = writeBook("second.txt", "second book\n");
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  loadThroughMenu(second);
  // Discard drops the typing in the first book, so the editor switches to the second without
  // writing the first.
  dialogs.unsavedAnswer = toolkit::UnsavedChoice::Discard;
  ASSERT_EQ(editPages(), editor);
  // The question names the first file by its base name, and the action waiting on it by the file
  // being opened.
  EXPECT_EQ(dialogs.unsavedQuestions, QStringList({"\"book.txt\""}));
  EXPECT_EQ(dialogs.unsavedBefore, QStringList({"opening \"second.txt\""}));
  EXPECT_EQ(editor->currentFile(), second);
  EXPECT_EQ(textOf(editor)->toPlainText(), "second book");
  EXPECT_EQ(bytesOf(path), "first book\n");
}

TEST_F(BookEditor, EmptyFileOpensAsEmptyText) {
  // An empty file is no error: no message and empty text.
  TextEditWindow* editor = openEditor("");
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(textOf(editor)->toPlainText(), "");
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(BookEditor, ClosingTheMainWindowAsksAboutUnsavedTyping) {
  TextEditWindow* editor = openEditor("text\n");
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(textOf(editor), "unsaved ");

  // Stay cancels the close and keeps both windows open; Save then writes the typing and lets the
  // close go on, taking the editor with it.
  dialogs.unsavedAnswer = toolkit::UnsavedChoice::Stay;
  EXPECT_FALSE(window->close());
  EXPECT_EQ(dialogs.unsavedQuestions.size(), 1);
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(editor->isVisible());

  dialogs.unsavedAnswer = toolkit::UnsavedChoice::Save;
  EXPECT_TRUE(window->close());
  EXPECT_EQ(bytesOf(path), "unsaved text\n");
  EXPECT_FALSE(editor->isVisible());
}

TEST_F(BookEditor, CtrlQInTheMainWindowAsksAboutUnsavedTypingAsClosingDoes) {
  TextEditWindow* editor = openEditor("text\n");
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(textOf(editor), "unsaved ");
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

  dialogs.unsavedAnswer = toolkit::UnsavedChoice::Stay;
  // Ctrl+Q goes through the same unsaved question; Discard quits without writing, so the file
  // keeps its text.
  QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
  EXPECT_EQ(dialogs.unsavedQuestions.size(), 1);
  EXPECT_TRUE(window->isVisible());

  dialogs.unsavedAnswer = toolkit::UnsavedChoice::Discard;
  QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
  EXPECT_EQ(dialogs.unsavedQuestions.size(), 2);
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(editor->isVisible());
  EXPECT_EQ(bytesOf(path), "text\n");
}

TEST_F(BookEditor, ClosingTheMainWindowClosesTheOthers) {
  TextEditWindow* editor = openEditor("text\n");
  ASSERT_NE(editor, nullptr);
  // The help window is opened as well, so closing must hide it beside the editor; with nothing
  // unsaved no question is asked.
  menuEntry("mnuHelp")->trigger();
  EXPECT_TRUE(window->close());
  EXPECT_EQ(dialogs.unsavedQuestions.size(), 0);
  for (QWidget* top : QApplication::topLevelWidgets()) {
    EXPECT_FALSE(top->isVisible()) << top->objectName().toStdString();
  }
}

}  // namespace
