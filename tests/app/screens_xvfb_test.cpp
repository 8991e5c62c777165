// Runs on a real X display with a window manager, on whatever screen the wrapper gives it
// (see scripts/with-xvfb-openbox.sh): every window must fit the available area with its
// caption on the screen, and every control must be reachable, by scrolling where the
// window's design is larger than the screen.
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWindow>

#include "editors/foliora_help.h"
#include "editors/text_edit_window.h"
#include "tests/app/main_window_fixture.h"

namespace {

class Screens : public MainWindowTest {
 protected:
  // Checks that the window lies on the available area, frame and caption included, and that
  // every part of each named control can be scrolled into the window's view.
  static void expectFitsAndReaches(QWidget* window, std::initializer_list<const char*> controls) {
    ASSERT_NE(window, nullptr);
    const QRect available = window->screen()->availableGeometry();
    // The window manager frames the window a moment after it is shown; the window then fits
    // again, within the time given here, which a loaded machine needs. The frame is taken
    // from the window system, as the widget's own is brought up to date only by a move.
    const auto frameNow = [&] { return window->windowHandle()->frameGeometry(); };
    const bool fitted = QTest::qWaitFor(
        [&] { return frameNow() != window->geometry() && available.contains(frameNow()); },
        20000);
    const QRect frame = frameNow();
    EXPECT_TRUE(fitted)
        << window->objectName().toStdString() << " frame " << frame.x() << "," << frame.y() << " "
        << frame.width() << "x" << frame.height() << " on " << available.width() << "x"
        << available.height();
    EXPECT_GT(window->geometry().top(), available.top()) << "the caption is on the screen";
    auto* scroller = testsupport::child<QScrollArea>(window, "insideScroller");
    ASSERT_NE(scroller, nullptr);
    for (const char* name : controls) {
      SCOPED_TRACE(name);
      QWidget* control = testsupport::child<QWidget>(window, name);
      ASSERT_NE(control, nullptr);
      // Each corner of the control can be scrolled into view, so no part of it is out of reach.
      const QRect area(control->mapTo(scroller->widget(), QPoint(0, 0)), control->size());
      // A window the frame has just made smaller lays its scroll area out again when its
      // events come, so each corner is given the time that takes.
      for (const QPoint corner : {area.topLeft(), area.topRight(), area.bottomLeft(),
                                  area.bottomRight()}) {
        const auto inView = [&] {
          scroller->ensureVisible(corner.x(), corner.y(), 1, 1);
          return scroller->viewport()->rect().contains(
              scroller->widget()->mapTo(scroller->viewport(), corner));
        };
        EXPECT_TRUE(QTest::qWaitFor(inView, 5000)) << "corner " << corner.x() << "," << corner.y();
      }
    }
  }
};

TEST_F(Screens, EveryWindowFitsAndEveryControlCanBeReached) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  std::cout << "screen " << screen->geometry().width() << "x" << screen->geometry().height()
            << " device pixels per pixel " << screen->devicePixelRatio() << ", "
            << screen->logicalDotsPerInch() << " dpi\n";
  loadBook(numberedLines(100));
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  expectFitsAndReaches(window.get(), {"txtBookTextFile", "cmdNextPage", "lstPages(0)",
                                      "lstPages(1)"});

  menuEntry("mnuEditPages")->trigger();
  expectFitsAndReaches(waitForActive<TextEditWindow>(), {"TextDisplay", "cmdSave"});

  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  menuEntry("mnuHelp")->trigger();
  auto* help = waitForActive<FolioraHelp>();
  expectFitsAndReaches(help, {"lstHelp", "cmdEditHelp"});

  ASSERT_NE(help, nullptr);
  testsupport::child<QPushButton>(help, "cmdEditHelp")->click();
  auto* helpEditor = waitForActive<TextEditWindow>();
  ASSERT_NE(helpEditor, nullptr);
  EXPECT_EQ(helpEditor->objectName(), "FolioraHelpEdit");
  expectFitsAndReaches(helpEditor, {"TextDisplay", "cmdSave"});
}

}  // namespace
