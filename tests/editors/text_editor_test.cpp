#include <sys/stat.h>
#include <QFile>
#include <QPlainTextEdit>

#include "editors/text_edit_window.h"
#include "tests/app/main_window_fixture.h"

namespace {

using testsupport::readBytes;

class BookEditor : public MainWindowTest {
 protected:
  void SetUp() override {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }

  // Loads a book and opens it in the book text editor through Edit Pages.
  TextEditWindow* openEditor(const std::string& text) {
    path = loadBook(text);
    return editPages();
  }
  // Chooses Edit Pages in the main window, as a user would: the main window comes first.
  TextEditWindow* editPages() {
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window.get())) ADD_FAILURE() << "main window not active";
    menuEntry("mnuEditPages")->trigger();
    return waitForActive<TextEditWindow>();
  }
  static QPlainTextEdit* textOf(QWidget* editor) {
    return testsupport::child<QPlainTextEdit>(editor, "TextDisplay");
  }
  static void clickSave(QWidget* editor) {
    QTest::mouseClick(testsupport::child<QPushButton>(editor, "cmdSave"), Qt::LeftButton);
  }
  // Moves activation to the main window and back to the editor.
  void switchAwayAndBack(QWidget* editor) {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    editor->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
  }
  std::string bytesOf(const QString& file) const { return readBytes(file.toStdString()); }

  QString path;
};

TEST_F(BookEditor, ThreeLinesSavedUnchangedEndEachWithCrlf) {
  TextEditWindow* editor = openEditor("one\ntwo\r\nthree");
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(textOf(editor)->toPlainText(), "one\ntwo\nthree");
  EXPECT_EQ(QApplication::focusWidget(), textOf(editor));
  QTest::keyClick(textOf(editor), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), testsupport::child<QWidget>(editor, "cmdSave"));
  clickSave(editor);
  EXPECT_EQ(bytesOf(path), "one\r\ntwo\r\nthree\r\n");
}

TEST_F(BookEditor, CaptionsNameTheFileWhileEditingAndTheTimeOfSaving) {
  TextEditWindow* editor = openEditor("a\n");
  ASSERT_NE(editor, nullptr);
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
  EXPECT_EQ(pageList(1)->item(3)->text(), "second");
  QTextCursor cursor = textOf(editor)->textCursor();
  cursor.movePosition(QTextCursor::Start);
  cursor.movePosition(QTextCursor::EndOfLine);
  textOf(editor)->setTextCursor(cursor);
  QTest::keyClick(textOf(editor), Qt::Key_Return);  // no default button: Enter breaks the line
  QTest::keyClicks(textOf(editor), "#NP");
  clickSave(editor);
  EXPECT_EQ(bytesOf(path), "first\r\n#NP\r\nsecond\r\n");
  EXPECT_EQ(pageList(1)->item(3)->text(), "");  // page 1 keeps only "first"
  typePage("2");
  clickPageField();
  EXPECT_EQ(pageList(0)->item(2)->text(), "second");  // now on page 2
}

TEST_F(BookEditor, SizeLimitIs65000Bytes) {
  TextEditWindow* editor = openEditor(std::string(64999, 'x') + "\n");
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_EQ(textOf(editor)->toPlainText().size(), 64999);

  const std::string large = std::string(65000, 'y') + "\n";
  const QString largePath = writeBook("large.txt", large);
  loadThroughMenu(largePath);
  ASSERT_EQ(editPages(), editor);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, "The file is too large to open.");
  EXPECT_EQ(dialogs.messages[0].caption, "Foliora");
  EXPECT_EQ(dialogs.messages[0].style, toolkit::kOkOnly);

  // Neither Save nor Escape may write the text box's stale text over the refused file.
  clickSave(editor);
  QTest::keyClick(textOf(editor), Qt::Key_Escape);
  EXPECT_EQ(bytesOf(largePath), large);
  EXPECT_EQ(editor->windowTitle(), "Foliora Text Edit  " + largePath);
}

TEST_F(BookEditor, FailedSaveKeepsTheOldFileAndSaysWhy) {
  TextEditWindow* editor = openEditor("kept\n");
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(textOf(editor), "typed ");
  chmod(path.toLocal8Bit().constData(), 0444);
  clickSave(editor);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, "Cannot save \"" + path + "\": the file is read-only");
  EXPECT_EQ(bytesOf(path), "kept\n");
  EXPECT_FALSE(editor->windowTitle().contains("Saved"));
  EXPECT_TRUE(editor->hasUnsavedChanges());

  chmod(path.toLocal8Bit().constData(), 0644);
  std::filesystem::remove_all(dir.path());
  clickSave(editor);
  ASSERT_EQ(dialogs.messages.size(), 2u);
  EXPECT_TRUE(dialogs.messages[1].text.startsWith("Cannot save \"" + path + "\": "));
  EXPECT_FALSE(editor->windowTitle().contains("Saved"));
}

TEST_F(BookEditor, ActivationReloadsACleanEditorAndKeepsTyping) {
  TextEditWindow* editor = openEditor("old\n");
  ASSERT_NE(editor, nullptr);
  dir.write("book.txt", "changed on disk\n");
  switchAwayAndBack(editor);
  EXPECT_EQ(textOf(editor)->toPlainText(), "changed on disk");

  QTest::keyClicks(textOf(editor), "my typing ");
  dir.write("book.txt", "changed again\n");
  switchAwayAndBack(editor);
  EXPECT_EQ(textOf(editor)->toPlainText(), "my typing changed on disk");
}

TEST_F(BookEditor, FilesAreSavedBackInTheEncodingTheyWereReadIn) {
  TextEditWindow* editor = openEditor("caf\xe9\n");
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(textOf(editor)->toPlainText(), QString::fromUtf8("café"));
  clickSave(editor);
  EXPECT_EQ(bytesOf(path), "caf\xe9\r\n");

  // A character Latin-1 lacks turns the whole file into UTF-8 rather than lose it.
  QTest::sendKeyEvent(QTest::Click, textOf(editor), Qt::Key_unknown, QString::fromUtf8("€"),
                      Qt::NoModifier);
  clickSave(editor);
  EXPECT_EQ(bytesOf(path),
            "\xe2\x82\xac"
            "caf\xc3\xa9\r\n");
}

TEST_F(BookEditor, AnotherBookAsksAboutTypingInTheFirst) {
  TextEditWindow* editor = openEditor("first book\n");
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(textOf(editor), "typed ");
  const QString second = writeBook("second.txt", "second book\n");
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  loadThroughMenu(second);
  dialogs.unsavedAnswer = toolkit::UnsavedChoice::Discard;
  ASSERT_EQ(editPages(), editor);
  EXPECT_EQ(dialogs.unsavedQuestions, QStringList({"\"book.txt\""}));
  EXPECT_EQ(editor->currentFile(), second);
  EXPECT_EQ(textOf(editor)->toPlainText(), "second book");
  EXPECT_EQ(bytesOf(path), "first book\n");
}

TEST_F(BookEditor, EmptyFileOpensAsEmptyText) {
  TextEditWindow* editor = openEditor("");
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(textOf(editor)->toPlainText(), "");
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(BookEditor, ClosingTheMainWindowAsksAboutUnsavedTyping) {
  TextEditWindow* editor = openEditor("text\n");
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(textOf(editor), "unsaved ");

  dialogs.unsavedAnswer = toolkit::UnsavedChoice::Stay;
  EXPECT_FALSE(window->close());
  EXPECT_EQ(dialogs.unsavedQuestions.size(), 1);
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(editor->isVisible());

  dialogs.unsavedAnswer = toolkit::UnsavedChoice::Save;
  EXPECT_TRUE(window->close());
  EXPECT_EQ(bytesOf(path), "unsaved text\r\n");
  EXPECT_FALSE(editor->isVisible());
}

TEST_F(BookEditor, ClosingTheMainWindowClosesTheOthers) {
  TextEditWindow* editor = openEditor("text\n");
  ASSERT_NE(editor, nullptr);
  menuEntry("mnuHelp")->trigger();
  EXPECT_TRUE(window->close());
  EXPECT_EQ(dialogs.unsavedQuestions.size(), 0);
  for (QWidget* top : QApplication::topLevelWidgets()) {
    EXPECT_FALSE(top->isVisible()) << top->objectName().toStdString();
  }
}

}  // namespace
