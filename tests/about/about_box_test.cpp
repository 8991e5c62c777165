/*
 * Drives the About menu entry of the shown main window against a project file in the test's
 * folder, and checks the message the scripted dialogs recorded: the version lines and title, the
 * cutting of an oversized file so the box fits the screen, and what is said when the file is
 * missing or is a FIFO.
 */
#include <sys/stat.h>

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <string>

#include "tests/app/main_window_fixture.h"

namespace {

using AboutBox = MainWindowTest;

TEST_F(AboutBox, ShowsTheVersionLinesOfTheProjectFile) {
  dir.write("Foliora.project", "Title=Foliora\r\nMajorVer=1\r\nMinorVer=2\r\nName=x\r\n");
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  menuEntry("mnuAbout")->trigger();
  ASSERT_EQ(dialogs.messages.size(), 1u);
  // Each kept line is followed by "\n\r", though the file's lines end in "\r\n"; the Title and
  // Name lines are not in the text.
  EXPECT_EQ(dialogs.messages[0].text, "MajorVer=1\n\rMinorVer=2\n\r");
  // The caption is "This Software " and the whole Title line.
  EXPECT_EQ(dialogs.messages[0].caption, "This Software Title=Foliora");
  EXPECT_EQ(dialogs.messages[0].style, toolkit::kOkOnly);
}

TEST_F(AboutBox, HugeLinesAndManyLinesAreCutSoTheBoxFitsTheScreen) {
  // A 100000-character title, a 1048576-character line and 1000 MinorVer lines, every odd one with
  // 500 words: too wide and too many to show whole.
  std::string project = "Title=" + std::string(100000, 't') + "\nMajorVer=1\n";
  project += "VersionComments=" + std::string(1 << 20, 'c') + "\n";
  for (int i = 0; i < 1000; ++i) {
    std::string words;  // a line of words wraps where it is too wide for the box
    for (int w = 0; i % 2 && w < 500; ++w) words += " word";
    project += "MinorVer=" + std::to_string(i) + words + "\n";
  }
  dir.write("Foliora.project", project);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  menuEntry("mnuAbout")->trigger();
  ASSERT_EQ(dialogs.messages.size(), 1u);
  const QString text = dialogs.messages[0].text;
  // SkipEmptyParts drops the empty piece after the last separator.
  const QStringList lines = text.split("\n\r", Qt::SkipEmptyParts);
  ASSERT_GE(lines.size(), 3);
  // MajorVer, VersionComments and 1000 MinorVer lines would make 1002, so fewer means lines were
  // left out.
  EXPECT_LT(lines.size(), 1002);
  EXPECT_EQ(lines[0], "MajorVer=1");  // short lines stand whole
  // For i = 0 no words are added, so this line is short and stands whole.
  EXPECT_EQ(lines[2], "MinorVer=0");
  EXPECT_TRUE(lines[1].startsWith("VersionComments=ccc"));
  EXPECT_TRUE(lines[1].endsWith(QChar(0x2026)));
  EXPECT_EQ(lines.back(), QString(QChar(0x2026)));  // lines were left out
  EXPECT_TRUE(dialogs.messages[0].caption.endsWith(QChar(0x2026)));

  // A message box keeps a line whole up to half the screen's width, at most 500 pixels, and
  // wraps a wider one: every line cut to that stays one line, and the lines fit the height.
  const QFontMetrics metrics(QApplication::font("QMessageBox"));
  const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
  for (const QString& line : lines) {
    EXPECT_LE(metrics.horizontalAdvance(line), std::min(screen.width() / 2, 500)) << line.size();
  }
  EXPECT_LE(lines.size() * metrics.lineSpacing(), screen.height());
}

TEST_F(AboutBox, WithoutAProjectFileSaysWhereItLooked) {
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  menuEntry("mnuAbout")->trigger();
  ASSERT_EQ(dialogs.messages.size(), 1u);
  // The program starts in the test's folder, so the message names the project file's full path
  // there.
  const QString looked = QString::fromStdString((dir.path() / "Foliora.project").string());
  EXPECT_EQ(dialogs.messages[0].text, "No version information was found: \"" + looked +
                                          "\" could not be read (No such file or directory).");
}

// Opening a FIFO for reading waits for a writer; the test returns only if it is refused without
// that wait.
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
