// Runs on a real X display with a window manager (see scripts/with-xvfb-openbox.sh), where
// another application can take the focus.
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "toolkit/activation_tracker.h"
#include "toolkit/window_setup.h"
#include "tests/support/widgets.h"

namespace {

// Reports whether xdotool exited with 0; QProcess::execute gives -2 if the program cannot start
// and -1 if it crashes, and both count as false.
bool xdotool(const QStringList& args) {
  return QProcess::execute(QStringLiteral("xdotool"), args) == 0;
}

class RealDesktop : public testing::Test {
 protected:
  void SetUp() override {
    // Both windows are tracked before first is shown, so first's own showing is its first
    // activation; second stays hidden until a test shows it.
    toolkit::ActivationTracker::instance().track(&first, [this] { ++firstActivations; });
    toolkit::ActivationTracker::instance().track(&second, [this] { ++secondActivations; });
    first.setWindowTitle("first");
    second.setWindowTitle("second");
    first.resize(300, 200);
    second.resize(300, 200);
    toolkit::showModeless(&first);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&first));
  }

  void bringBack(QWidget& window) {
    // --sync makes xdotool wait until the window manager has activated the window, and then Qt is
    // waited for to notice.
    ASSERT_TRUE(xdotool({"windowactivate", "--sync", QString::number(window.winId())}));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }

  QWidget first;
  QWidget second;
  int firstActivations = 0;
  int secondActivations = 0;
};

TEST_F(RealDesktop, ComingBackFromAnotherApplicationRaisesNoActivation) {
  EXPECT_EQ(firstActivations, 1);
  QProcess other;
  other.start(QStringLiteral("xmessage"), {"-title", "OTHER", "another application"});
  ASSERT_TRUE(other.waitForStarted());
  // Finds xmessage's window by its title and activates it, so the focus leaves this application
  // altogether.
  ASSERT_TRUE(xdotool({"search", "--sync", "--name", "OTHER", "windowactivate", "--sync"}));
  ASSERT_TRUE(QTest::qWaitFor([this] { return !first.isActiveWindow(); }));

  bringBack(first);
  // The count is still 1: coming back from another application is no new activation.
  EXPECT_EQ(firstActivations, 1);
  other.kill();
  other.waitForFinished();
}

TEST_F(RealDesktop, ClosingAMessageBoxRaisesNoActivation) {
  // The timer fires inside the modal loop that information() runs below, and accepts whatever
  // modal box is open after 200 ms.
  QTimer::singleShot(200, [] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->accept();
  });
  QMessageBox::information(&first, "Foliora", "a message");
  ASSERT_TRUE(QTest::qWaitForWindowActive(&first));
  EXPECT_EQ(firstActivations, 1);
}

TEST_F(RealDesktop, MovingBetweenOurWindowsRaisesActivation) {
  toolkit::showModeless(&second);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&second));
  bringBack(first);
  // second's first showing counts once, and going back to first makes that window's second
  // activation.
  EXPECT_EQ(secondActivations, 1);
  EXPECT_EQ(firstActivations, 2);
}

}  // namespace
