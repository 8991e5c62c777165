// Runs on a real X display with a window manager (see scripts/with-xvfb-openbox.sh), which
// can minimise a window.
#include <QProcess>
#include <utility>

#include "tests/app/main_window_fixture.h"

namespace {

using MinimisedWindow = MainWindowTest;

TEST_F(MinimisedWindow, IsShownRaisedAndActivatedByItsMenuEntry) {
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  loadBook("a book\n");
  // Each menu entry opens a secondary window with the object name paired with it.
  for (const auto& [entry, name] :
       {std::pair{"mnuEditPages", "FolioraTextEdit"}, std::pair{"mnuHelp", "FolioraHelp"},
        std::pair{"mnuPrintBooklet", "FolioraBooklet"}}) {
    SCOPED_TRACE(entry);
    menuEntry(entry)->trigger();
    QWidget* secondary = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&, name = name] {
      secondary = QApplication::activeWindow();
      return secondary && secondary->objectName() == QLatin1String(name);
    }));
    // xdotool minimises the secondary through the window manager, and --sync waits until that is
    // done.
    ASSERT_EQ(QProcess::execute("xdotool",
                                {"windowminimize", "--sync", QString::number(secondary->winId())}),
              0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return secondary->isMinimized(); }));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    // Triggering the same entry again must bring that very window back, raised and active.
    menuEntry(entry)->trigger();
    EXPECT_TRUE(QTest::qWaitForWindowActive(secondary));
    EXPECT_FALSE(secondary->isMinimized());
  }
}

}  // namespace
