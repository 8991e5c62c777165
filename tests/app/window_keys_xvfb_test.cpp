// Runs on a real X display (see scripts/with-xvfb-openbox.sh), where a text field takes the
// keys of the desktop's text editing (Ctrl+E for the end of the line, Ctrl+U, Ctrl+K...);
// offscreen, a field knows none of them.
#include <QKeySequence>

#include "editors/text_edit_window.h"
#include "tests/app/main_window_fixture.h"

namespace {

class WindowKeysInTextFields : public MainWindowTest {
 protected:
  void SetUp() override {
    loadBook(numberedLines(8 * 34));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }
  void press(QWidget* focus, const char* keys) {
    focus->setFocus();
    const QKeyCombination key = QKeySequence::fromString(QString::fromLatin1(keys))[0];
    QTest::keyClick(focus, key.key(), key.keyboardModifiers());
  }
};

// After `foliora BOOK` the path field has the focus: Ctrl+E there is Edit Pages.
TEST_F(WindowKeysInTextFields, WindowKeysWorkFromThePathAndPageFields) {
  ASSERT_TRUE(QKeySequence::keyBindings(QKeySequence::MoveToEndOfLine)
                  .contains(QKeySequence(QStringLiteral("Ctrl+E"))))
      << "this display's text fields do not take Ctrl+E: the test would prove nothing";
  for (const char* focusName : {"txtBookTextFile", "txtThisPage"}) {
    SCOPED_TRACE(focusName);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    press(control<QWidget>(focusName), "Ctrl+E");
    EXPECT_NE(waitForActive<TextEditWindow>(), nullptr);
  }
  // Keys the window has no use for stay the field's own.
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  typePage(QStringLiteral("12"));
  pageField()->setCursorPosition(0);
  press(pageField(), "End");
  EXPECT_EQ(pageField()->cursorPosition(), 2);
}

}  // namespace
