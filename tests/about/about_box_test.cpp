#include <sys/stat.h>

#include "tests/app/main_window_fixture.h"

namespace {

using AboutBox = MainWindowTest;

TEST_F(AboutBox, ShowsTheVersionLinesOfTheProjectFile) {
  dir.write("Foliora.project", "Title=Foliora\r\nMajorVer=1\r\nMinorVer=2\r\nName=x\r\n");
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  menuEntry("mnuAbout")->trigger();
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, "MajorVer=1\n\rMinorVer=2\n\r");
  EXPECT_EQ(dialogs.messages[0].caption, "This Software Title=Foliora");
  EXPECT_EQ(dialogs.messages[0].style, toolkit::kOkOnly);
}

TEST_F(AboutBox, WithoutAProjectFileSaysWhereItLooked) {
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  menuEntry("mnuAbout")->trigger();
  ASSERT_EQ(dialogs.messages.size(), 1u);
  const QString looked = QString::fromStdString((dir.path() / "Foliora.project").string());
  EXPECT_EQ(dialogs.messages[0].text, "No version information was found: \"" + looked +
                                          "\" could not be read (No such file or directory).");
}

TEST_F(AboutBox, FifoAsTheProjectFileIsRefusedAtOnce) {
  const auto fifo = dir.path() / "Foliora.project";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  menuEntry("mnuAbout")->trigger();
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, "No version information was found: \"" +
                                          QString::fromStdString(fifo.string()) +
                                          "\" could not be read (it is not a regular file).");
}

}  // namespace
