/*
 * Drives the main window through the MainWindowTest fixture to check its start-up layout, the
 * loading of text books, layout again after changes, and page navigation. Each test loads books by
 * writing files into the fixture's directory and going through the load path, then reads the
 * results back from named controls: the path field, the book line list LstText, the page field and
 * the two page lists. Geometry is given in twips and turned into pixels at the window's logical
 * DPI, so the checks follow the screen's DPI. Dialogs go through the fixture's `dialogs`, so
 * messages and open requests are compared as data.
 */
#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QScreen>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>
#include <thread>

#include "app/book_lines_model.h"
#include "booklet/row_wrap.h"
#include "tests/app/main_window_fixture.h"
#include "toolkit/twips.h"

namespace {

using StartUp = MainWindowTest;

// One control as the design places it: position and size in twips, the expected text (nullptr
// where the control's text is not compared) and the expected tool tip.
struct ControlCase {
  const char* name;
  int left, top, width, height;
  const char* text;
  const char* toolTip;
};

TEST_F(StartUp, ControlsStandWhereTheDesignPutsThem) {
  const double dpi = toolkit::logicalDpi(window.get());
  // Turns a design measure in twips into pixels at the window's own logical DPI.
  const auto px = [dpi](int twips) { return toolkit::twipsToPixels(twips, dpi); };
  const ControlCase controls[] = {
      {"txtBookTextFile", 0, 0, 7695, 285, "", "Currently Loaded Text File"},
      {"LstText", 0, 240, 7695, 1320, nullptr, "Displays unformated text"},
      {"Label1", 8040, 600, 975, 255, "Current Page", ""},
      {"cmdPreviousPage", 9240, 600, 255, 255, "<",
       "Click to change page down (Ctrl+PgUp or Alt+Left)"},
      {"txtThisPage", 9480, 600, 375, 285, "1",
       "Sets page to load for viewing and printing, click to change page"},
      {"cmdNextPage", 9840, 600, 255, 255, ">", "Click to change page up (Ctrl+PgDown or Alt+Right)"},
      {"lstPages(0)", 0, 1560, 7450, 7620, nullptr, "Left hand Page"},
      {"lstPages(1)", 7440, 1560, 7450, 7620, nullptr, "Right hand Page"},
  };
  for (const ControlCase& c : controls) {
    SCOPED_TRACE(c.name);
    const QWidget* widget = control<QWidget>(c.name);
    ASSERT_NE(widget, nullptr);
    const QRect geometry = widget->geometry();
    // Only Label1's right edge is exact. QRect::right() is left + width − 1, hence the − 1 on the
    // design's right edge.
    if (std::string(c.name) == "Label1") {
      // The caption keeps its right edge and grows leftward where the font needs more room.
      EXPECT_EQ(geometry.right(), px(c.left) + px(c.width) - 1);
      EXPECT_LE(geometry.left(), px(c.left));
    } else {
      EXPECT_EQ(geometry, QRect(px(c.left), px(c.top), px(c.width), px(c.height)));
    }
    EXPECT_EQ(widget->toolTip(), QString::fromUtf8(c.toolTip));
    // The lists have no text to compare, so a null text skips this check.
    if (c.text) {
      EXPECT_EQ(widget->property("text").toString(), QString::fromUtf8(c.text));
    }
  }
  // The path field only shows the loaded path, and the page field centres its number.
  EXPECT_TRUE(control<QLineEdit>("txtBookTextFile")->isReadOnly());
  EXPECT_EQ(pageField()->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
  for (const char* list : {"LstText", "lstPages(0)", "lstPages(1)"}) {
    const QFont font = control<QWidget>(list)->font();
    // families() holds the requested family names, so this check does not depend on the font being
    // installed.
    EXPECT_TRUE(font.families().contains(QStringLiteral("Courier New"))) << list;
    EXPECT_DOUBLE_EQ(font.pointSizeF(), 8.25) << list;
  }
}

TEST_F(StartUp, WindowIsFixedAndItsInsideAreaIsPlacedInTwips) {
  const double dpi = toolkit::logicalDpi(window.get());
  const auto px = [dpi](int twips) { return toolkit::twipsToPixels(twips, dpi); };
  EXPECT_EQ(window->windowTitle(), "Foliora");
  window->show();
  // The placement on screen is read only after the window is exposed. mapToGlobal of the central
  // widget gives the inside area in screen coordinates.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  const QRect inside(window->centralWidget()->mapToGlobal(QPoint(0, 0)),
                     window->centralWidget()->size());
  EXPECT_EQ(inside, QRect(px(3165), px(2310), px(14940), px(9315)));
  // Equal minimum and maximum sizes mean the window cannot be resized.
  EXPECT_EQ(window->minimumSize(), window->maximumSize());
  const Qt::WindowFlags flags = window->windowFlags();
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_FALSE(window->windowIcon().isNull());
}

TEST_F(StartUp, MenuBarHoldsItsEntriesInOrderThenRecent) {
  QStringList captions;
  QStringList names;
  for (const QAction* action : window->menuBar()->actions()) {
    // The captions as they read, without the marks of their access keys.
    captions << action->iconText();
    // Recent is a submenu, so its name is taken from the menu rather than from the action.
    names << (action->menu() ? action->menu()->objectName() : action->objectName());
    // Only Recent opens a submenu, and every other entry is a plain command.
    EXPECT_EQ(action->menu() != nullptr, captions.last() == "Recent")
        << captions.last().toStdString();
  }
  EXPECT_EQ(captions, QStringList({"Load Text File", "Print This Page", "Print Booklet…",
                                   "Save as PDF…", "Edit Pages", "Help", "About", "Recent"}));
  EXPECT_EQ(names, QStringList({"mnuLoadTextFile", "mnuPrintPages", "mnuPrintBooklet",
                                "mnuSaveAsPdf", "mnuEditPages", "mnuHelp", "mnuAbout",
                                "mnuRecent"}));
}

TEST_F(StartUp, TabCyclesFromThePathToTheRightPageThenNextThenPrevious) {
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  QStringList visited{QApplication::focusWidget()->objectName()};
  // There are seven focusable controls, so seven Tab presses visit each of them once and come back
  // to the first, which shows that the order is a closed cycle.
  for (int i = 0; i < 7; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    visited << QApplication::focusWidget()->objectName();
  }
  EXPECT_EQ(visited,
            QStringList({"txtBookTextFile", "LstText", "lstPages(0)", "txtThisPage", "lstPages(1)",
                         "cmdNextPage", "cmdPreviousPage", "txtBookTextFile"}));
}

TEST_F(StartUp, CommandsBeforeAnyLoadChangeNothing) {
  // Before any book is loaded, typing, both buttons, a click in the field and Edit Pages must
  // leave the field as typed and both page lists empty.
  typePage("3");
  click("cmdNextPage");
  click("cmdPreviousPage");
  clickPageField();
  menuEntry("mnuEditPages")->trigger();
  EXPECT_EQ(pageField()->text(), "3");
  EXPECT_EQ(pageList(0)->count(), 0);
  EXPECT_EQ(pageList(1)->count(), 0);
  EXPECT_TRUE(dialogs.messages.empty());
  // Edit Pages must not have opened another window either.
  for (const QWidget* shown : QApplication::topLevelWidgets()) {
    EXPECT_TRUE(shown == window.get() || !shown->isVisible()) << shown->objectName().toStdString();
  }
}

TEST_F(StartUp, ActivationRecordsTheStartDirectoryAndPrintFont) {
  const QString started = QDir::currentPath();
  // Before the window is first activated, the recorded directory still holds its initial value.
  EXPECT_EQ(window->startDirectory(), "Text1");
  QDir::setCurrent(QDir::tempPath());  // as if the user browsed elsewhere
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  // The current directory was elsewhere at activation, yet the recorded directory is the one the
  // test started in.
  QDir::setCurrent(started);
  EXPECT_EQ(window->startDirectory(), started);
  EXPECT_EQ(window->printFont().name, "Courier New");
  EXPECT_FLOAT_EQ(window->printFont().size, 8.25f);
}

using LoadTextFile = MainWindowTest;

TEST_F(LoadTextFile, ShowsTheBookAndItsFirstSheetSide) {
  const QString path = loadBook("Hello\r\n");
  // The open dialog is asked for once, with this filter.
  EXPECT_EQ(dialogs.openRequests, QStringList({"|*.txt |*.txt"}));
  EXPECT_EQ(control<QLineEdit>("txtBookTextFile")->text(), path);
  const QAbstractItemModel* lines = control<QAbstractItemView>("LstText")->model();
  // 143 = 36 × 4 − 1: four pages of 36 rows, less one. The large-book test checks the same rule
  // with 36 × 8828 − 1.
  ASSERT_EQ(lines->rowCount(), 143);
  EXPECT_EQ(lines->index(0, 0).data().toString(), "Page  1");
  EXPECT_EQ(lines->index(2, 0).data().toString(), "Hello");
  QStringList left = testsupport::rowsOf(pageList(0));
  QStringList right = testsupport::rowsOf(pageList(1));
  ASSERT_EQ(left.size(), 36);
  ASSERT_EQ(right.size(), 36);
  // The first sheet side pairs page 4 on the left with page 1 on the right. Each page starts with
  // its header and a blank row before the text.
  EXPECT_EQ(left.mid(0, 3), QStringList({"Page  4", " ", ""}));
  EXPECT_EQ(right.mid(0, 4), QStringList({"Page  1", " ", "Hello", ""}));
}

TEST_F(LoadTextFile, ShowsEntriesAsUtf8OrElseWindows1252WithControlsVisible) {
  using namespace std::string_literals;
  // The s suffix makes a std::string, so the embedded NUL byte stays in the text instead of ending
  // it. Each line is decoded on its own: the first is valid UTF-8; the second is not, and is read
  // as Windows-1252; the third is valid UTF-8 whose control characters are shown as visible
  // symbols.
  loadBook("caf\xc3\xa9\r\ncaf\xe9 \x93q\x94 \x96\r\nbell\x07 nul\x00|\xc2\x85\r\n"s);
  EXPECT_EQ(pageList(1)->item(2)->text(), QString::fromUtf8("café"));
  EXPECT_EQ(pageList(1)->item(3)->text(), QString::fromUtf8("café \u201cq\u201d \u2013"));
  EXPECT_EQ(pageList(1)->item(4)->text(), QString::fromUtf8("bell\u2407 nul\u2400|\ufffd"));
  const QAbstractItemView* lines = control<QAbstractItemView>("LstText");
  // LstText and the right page show the same decoded text for the same line.
  EXPECT_EQ(lines->model()->index(4, 0).data().toString(), pageList(1)->item(4)->text());
}

TEST_F(LoadTextFile, TabsStandAtMultiplesOfEightColumnsInBothViews) {
  loadBook("ab\tc\r\n");
  const QAbstractItemView* lines = control<QAbstractItemView>("LstText");
  // "ab" takes two columns, so the tab pads with six spaces to column eight.
  EXPECT_EQ(lines->model()->index(2, 0).data().toString(), "ab      c");
  EXPECT_EQ(pageList(1)->item(2)->text(), "ab      c");
}

TEST_F(LoadTextFile, NewBookOpensAtThePageTheFieldHolds) {
  // The page typed for the first book carries over. The second book opens at page 3, which faces
  // page 6.
  loadBook(numberedLines(101), "first.txt");
  typePage("3");
  loadBook(numberedLines(150), "second.txt");
  EXPECT_EQ(pageField()->text(), "3");
  EXPECT_EQ(headerOf(1), "Page  3");
  EXPECT_EQ(headerOf(0), "Page  6");
}

TEST_F(LoadTextFile, CancelledDialogChangesNothing) {
  const QString path = loadBook("kept\n");
  // A cancelled open dialog must leave the path, both views and the messages as they were.
  loadThroughMenu(std::nullopt);
  EXPECT_EQ(control<QLineEdit>("txtBookTextFile")->text(), path);
  EXPECT_EQ(pageList(1)->item(2)->text(), "kept");
  EXPECT_EQ(control<QAbstractItemView>("LstText")->model()->rowCount(), 143);
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(LoadTextFile, UnreadableBookIsReportedAndThePreviousOneStays) {
  const QString path = loadBook("kept\n");
  // There are two ways for the load to fail: a file that does not exist, and a named pipe.
  const QString missing = QString::fromStdString((dir.path() / "gone.txt").string());
  const QString fifo = QString::fromStdString((dir.path() / "fifo").string());
  // mkfifo, from sys/stat.h, creates the pipe with permission bits 0644.
  ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0644), 0);
  const std::pair<QString, QString> cases[] = {
      {missing, "Cannot read \"" + missing + "\": No such file or directory"},
      // A FIFO that no program writes to must not hold the window up.
      {fifo, "Cannot read \"" + fifo + "\": it is not a regular file"}};
  for (const auto& [bad, message] : cases) {
    // The messages are cleared for each case, so each failure is checked for exactly one
    // exclamation message.
    dialogs.messages.clear();
    loadThroughMenu(bad);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, message);
    EXPECT_EQ(dialogs.messages[0].style, toolkit::kExclamation);
    EXPECT_EQ(control<QLineEdit>("txtBookTextFile")->text(), path);
    EXPECT_EQ(pageList(1)->item(2)->text(), "kept");
    EXPECT_EQ(control<QAbstractItemView>("LstText")->model()->index(2, 0).data().toString(),
              "kept");
  }
}

TEST_F(LoadTextFile, ReloadAfterTheFileWentAwayKeepsTheView) {
  const QString path = loadBook("kept\n");
  QFile::remove(path);
  // LoadFile reloads the current path. Here it returns false and reports the missing file, while
  // LstText keeps its 143 rows.
  EXPECT_FALSE(window->LoadFile());
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_TRUE(dialogs.messages[0].text.contains(path));
  EXPECT_EQ(control<QAbstractItemView>("LstText")->model()->rowCount(), 143);
}

using Navigation = MainWindowTest;

// Pages are read from the book file as they are shown, so a book another program changes
// is laid out again at once, and the user hears of it; a replaced file is followed too.
TEST_F(LoadTextFile, BookChangedByAnotherProgramIsLaidOutAgain) {
  const QString path = loadBook("first\n");
  const std::size_t before = dialogs.messages.size();
  // Appending through a separate stream changes the file outside the window. The window reacts
  // later, hence the wait.
  std::ofstream(path.toStdString(), std::ios::app) << "second\n";
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.messages.size() > before; }));
  EXPECT_EQ(dialogs.messages.back().text,
            "\"" + path + "\" was changed by another program and has been laid out again.");
  // The appended line lands in row 3, after the header, the blank row and "first".
  EXPECT_EQ(pageList(1)->item(3)->text(), "second");

  const QString replacement = writeBook("new.txt", "third\n");
  // rename puts a new file in at the same path, so the window must follow the path and not only
  // the file it first opened.
  ASSERT_EQ(std::rename(replacement.toLocal8Bit().constData(), path.toLocal8Bit().constData()), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.messages.size() > before + 1; }));
  EXPECT_EQ(pageList(1)->item(2)->text(), "third");
}

// Rows of `room` ASCII characters. Off the window's thread it measures nothing until the
// gate opens, so a layout on a thread of its own stays under way while the test looks.
class GatedMeasure : public booklet::RowMeasure {
 public:
  GatedMeasure(std::size_t room, std::shared_future<void> gate)
      : room_(room), gate_(std::move(gate)), windowThread_(std::this_thread::get_id()) {}

  // Only calls off the window's thread wait for the gate, so the window can still measure while a
  // layout on another thread is held.
  bool fitsInRow(std::string_view bytes) const override {
    if (std::this_thread::get_id() != windowThread_) gate_.wait();
    return bytes.size() <= room_;
  }
  void read(std::string_view bytes, booklet::PrintedLine& out) const override {
    out.text = std::string(bytes);
    out.clusters.clear();
    for (std::size_t at = 0; at < bytes.size(); ++at) {
      // Each byte becomes one cluster that ends just after it, flagged when the byte is a space.
      out.clusters.push_back({std::uint32_t(at + 1), bytes[at] == ' '});
    }
  }
  bool fits(std::string_view printed) const override {
    // The continuation mark is one character of three bytes.
    const std::size_t marks = printed.starts_with(booklet::kContinuationMark) ? 2 : 0;
    return printed.size() - marks <= room_;
  }

 private:
  std::size_t room_;
  std::shared_future<void> gate_;
  // This is recorded at construction, which these tests do on the window's thread.
  std::thread::id windowThread_;
};

// A new row measure lays the book out on a thread of its own: the window shows the book as
// it was and answers meanwhile, the latest measure wins, and a book loaded in between is not
// replaced by the older layout.
TEST_F(LoadTextFile, ANewRowMeasureLaysTheBookOutWhileTheWindowGoesOn) {
  // Each row measure cuts the 19-character second line differently, so a changed layout shows up
  // in the entries.
  const std::string text = "Title\naaaa bbbb cccc dddd\n" + numberedLines(40);
  const QString path = loadBook(text);
  const auto rows = [](const booklet::Book& book) {
    QStringList all;
    for (long long i = 0; i < book.entryCount(); ++i) {
      const booklet::Entry entry = book.entry(i);
      all << QString::fromUtf8(entry.text());
    }
    return all;
  };
  // These are the entries as laid out before any new measure.
  const QStringList cut = rows(window->book());
  std::promise<void> open;
  const std::shared_future<void> gate = open.get_future().share();

  // Two measures are set in a row, both held by the gate. Only the second, with room 7, may decide
  // the final layout.
  window->setRowMeasure(std::make_shared<GatedMeasure>(10, gate));
  const auto latest = std::make_shared<GatedMeasure>(7, gate);
  window->setRowMeasure(latest);
  // The short wait lets the layout on its own thread start and block at the gate.
  QTest::qWait(50);
  EXPECT_TRUE(window->isLayingOut());
  EXPECT_EQ(rows(window->book()), cut) << "the book as it was, until the layout is done";
  EXPECT_EQ(pageList(1)->item(3)->text(), "aaaa bbbb cccc dddd");
  click("cmdNextPage");
  EXPECT_EQ(pageField()->text(), "2") << "the window answers meanwhile";

  // Opening the gate lets the held layouts finish. The long timeout allows for a loaded machine.
  open.set_value();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isLayingOut(); }, 60000));
  // A book laid out directly with the latest measure gives the rows the window should end with.
  booklet::Book expected;
  expected.setRowMeasure(latest);
  ASSERT_FALSE(expected.loadBook(path.toStdString()));
  EXPECT_EQ(rows(window->book()), rows(expected));
  EXPECT_NE(rows(window->book()), cut);
  // The page chosen during the layout is kept, and the left list must match what the reference
  // book shows for page 2.
  EXPECT_EQ(pageField()->text(), "2");
  expected.setPageField("2");
  expected.PagesShow();
  const auto shown = expected.pageList(booklet::Side::Left);
  ASSERT_EQ(pageList(0)->count(), qsizetype(shown.size()));
  for (int row = 0; row < pageList(0)->count(); ++row) {
    EXPECT_EQ(pageList(0)->item(row)->text(), QString::fromUtf8(shown[row].text())) << row;
  }

  std::promise<void> stillShut;
  // A third layout, held by a gate of its own, is still under way when another book is loaded.
  // Releasing it afterwards must not bring back the first book's layout.
  window->setRowMeasure(std::make_shared<GatedMeasure>(5, stillShut.get_future().share()));
  const QString other = loadBook("Another book\n", "other.txt");
  const QStringList otherRows = rows(window->book());
  stillShut.set_value();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isLayingOut(); }, 60000));
  EXPECT_EQ(QString::fromStdString(window->book().bookFilePath()), other);
  EXPECT_EQ(rows(window->book()), otherRows) << "the older layout is dropped";
}

// Off the window's thread, takes 10 ms for each line it is asked about, and counts them.
class SlowMeasure : public GatedMeasure {
 public:
  // Built on a gate that is already open, so the base class never blocks; the room is 80 bytes.
  SlowMeasure() : GatedMeasure(80, opened()) {}

  bool fitsInRow(std::string_view bytes) const override {
    if (std::this_thread::get_id() != windowThread_) {
      // asked_ is atomic because the layout thread increments it while the test thread reads it.
      ++asked_;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return GatedMeasure::fitsInRow(bytes);
  }
  int asked() const { return asked_; }

 private:
  static std::shared_future<void> opened() {
    std::promise<void> open;
    open.set_value();
    return open.get_future().share();
  }
  // This is the measure's own copy of the window thread's id, as the base's field is private. It
  // is taken when the measure is made on the test thread.
  std::thread::id windowThread_ = std::this_thread::get_id();
  mutable std::atomic<int> asked_ = 0;
};

// A layout under way when the window goes stops part-way, rather than keeping the program
// (and its hold on the book file) alive until every line is measured.
TEST_F(LoadTextFile, ALayoutUnderWayStopsWhenTheWindowGoes) {
  loadBook(numberedLines(200));
  const auto measure = std::make_shared<SlowMeasure>();
  window->setRowMeasure(measure);
  // Wait until the layout on its own thread has started measuring.
  ASSERT_TRUE(QTest::qWaitFor([&] { return measure->asked() > 0; }, 60000));
  // Destroying the window must stop the layout. Each measured call takes 10 ms, so a count below
  // 200 shows that it stopped before every line was asked about.
  window.reset();
  EXPECT_LT(measure->asked(), 200);
}

TEST_F(Navigation, ButtonsMoveThroughTheBookAndWrap) {
  loadBook(numberedLines(101));  // eight pages
  click("cmdNextPage");
  EXPECT_EQ(pageField()->text(), "2");
  // Page 2 faces page 7: in this eight-page book, the two pages of a sheet side add up to 9.
  EXPECT_EQ(headerOf(0), "Page  2");
  EXPECT_EQ(headerOf(1), "Page  7");
  click("cmdPreviousPage");
  // Going back stops at page 1, while going forward from page 8, below, wraps to page 1.
  click("cmdPreviousPage");
  EXPECT_EQ(pageField()->text(), "1");
  typePage("8");
  // The typed 8 takes effect only on the click in the field.
  clickPageField();
  click("cmdNextPage");
  EXPECT_EQ(pageField()->text(), "1");
  EXPECT_EQ(headerOf(1), "Page  1");
}

TEST_F(Navigation, SheetSideViewFollowsTheSheetsPerSignature) {
  window->setSheetsPerSignature(1);  // before any book: nothing to show yet
  EXPECT_EQ(pageList(0)->count(), 0);
  loadBook(numberedLines(101));  // eight pages: two signatures of one sheet
  // With one sheet per signature, each group is four pages, so page 1 faces page 4 and page 5
  // faces page 8.
  EXPECT_EQ(headerOf(0), "Page  4");
  EXPECT_EQ(headerOf(1), "Page  1");
  click("cmdNextPage");
  click("cmdNextPage");
  click("cmdNextPage");
  click("cmdNextPage");
  EXPECT_EQ(pageField()->text(), "5");
  EXPECT_EQ(headerOf(0), "Page  8");
  EXPECT_EQ(headerOf(1), "Page  5");
  window->setSheetsPerSignature(0);  // the view changes at once, the page stays
  EXPECT_EQ(pageField()->text(), "5");
  // With 0, the pairing is again that of the eight-page book before: page 5 faces page 4.
  EXPECT_EQ(headerOf(0), "Page  4");
  EXPECT_EQ(headerOf(1), "Page  5");
  EXPECT_EQ(window->book().sheetsPerSignature(), 0);
}

TEST_F(Navigation, LongValueWrittenToTheFieldShowsItsStart) {
  loadBook(numberedLines(40));
  // After Next, the field holds a long value starting with "0.". Its cursor at 0 keeps that start
  // in view.
  typePage("-0.9999999999999");
  click("cmdNextPage");
  ASSERT_GT(pageField()->text().size(), 10);
  EXPECT_TRUE(pageField()->text().startsWith("0."));
  EXPECT_EQ(pageField()->cursorPosition(), 0);
}

TEST_F(Navigation, TypedPageTakesEffectOnAClickInTheField) {
  loadBook(numberedLines(101));
  typePage("5");
  EXPECT_EQ(headerOf(1), "Page  1");  // typing alone changes no view
  clickPageField();
  EXPECT_EQ(headerOf(0), "Page  4");
  EXPECT_EQ(headerOf(1), "Page  5");
  // 9 is past the last of eight pages, so it wraps to 1, which faces page 8.
  typePage("9");
  clickPageField();
  EXPECT_EQ(pageField()->text(), "1");
  EXPECT_EQ(headerOf(0), "Page  8");
  // Text that is no page stays in the field and leaves the view as it was.
  typePage("x");
  clickPageField();
  EXPECT_EQ(pageField()->text(), "x");
  EXPECT_EQ(headerOf(0), "Page  8");
  typePage("3");
  QTest::keyClick(pageField(), Qt::Key_Return);
  EXPECT_EQ(headerOf(1), "Page  3") << "Enter applies it as a click does";
}

TEST_F(Navigation, NoPageFieldCrashesACommand) {
  loadBook(numberedLines(40));
  // Empty, non-numeric, negative, zero, fractional, overflowing and partial numbers. After each
  // one, a page list is either full at 36 rows or empty.
  for (const char* field : {"", "abc", "-5", "0", "2.5", "1e999", "99999999999999999999",
                            "-99999999999999999999", " ", "+", "3."}) {
    for (const char* button : {"cmdNextPage", "cmdPreviousPage"}) {
      typePage(QString::fromUtf8(field));
      click(button);
      clickPageField();
      EXPECT_TRUE(pageList(0)->count() == 36 || pageList(0)->count() == 0) << field;
    }
  }
  // Print This Page runs last, after all that input, and must not fail.
  menuEntry("mnuPrintPages")->trigger();
}

TEST_F(Navigation, LargeBookListsEveryEntryWithoutWidgetItems) {
  // 300000 lines give 8828 pages. LstText holds 36 × 8828 − 1 = 317807 rows through a model rather
  // than one widget item per row.
  loadBook(numberedLines(300000));
  const QAbstractItemModel* lines = control<QAbstractItemView>("LstText")->model();
  EXPECT_EQ(lines->rowCount(), 36 * 8828 - 1);
  EXPECT_NE(dynamic_cast<const BookLinesModel*>(lines), nullptr);
  typePage("8824");
  clickPageField();
  // Row 19 of the left page shown for page 8824 holds the book's last line.
  EXPECT_EQ(pageList(0)->item(19)->text(), "L300000");
  // Four digits stay in view in a field the design sized for fewer.
  EXPECT_LE(QFontMetrics(pageField()->font()).horizontalAdvance("8824"),
            pageField()->contentsRect().width());
  // A one-digit page brings the field back to the window's own font size.
  typePage("2");
  EXPECT_EQ(pageField()->font().pointSizeF(), window->font().pointSizeF());
}

TEST_F(Navigation, ClickThatKeepsThePageLeavesTheFieldAlone) {
  loadBook(numberedLines(101));  // eight pages
  typePage("3");
  clickPageField();
  ASSERT_EQ(headerOf(1), "Page  3");
  const QPoint inField = pageField()->rect().center();

  // A double-click selects the page; its button's release applies it, and typing replaces it.
  pageField()->selectAll();
  QTest::mouseRelease(pageField(), Qt::LeftButton, {}, inField);
  EXPECT_EQ(pageField()->selectedText(), "3");
  QTest::keyClicks(pageField(), "5");
  EXPECT_EQ(pageField()->text(), "5");

  // With no selection, the release applies the typed 5 and leaves the cursor where it was.
  pageField()->setCursorPosition(0);
  QTest::mouseRelease(pageField(), Qt::LeftButton, {}, inField);
  EXPECT_EQ(headerOf(1), "Page  5");
  EXPECT_EQ(pageField()->cursorPosition(), 0);
}

TEST_F(Navigation, TextThatIsNoPageRefreshesNothing) {
  loadBook(numberedLines(101));
  // Row selections that a refresh would reset are set first.
  pageList(0)->setCurrentRow(5);
  pageList(1)->setCurrentRow(7);
  typePage("abc");
  clickPageField();
  click("cmdPreviousPage");
  click("cmdNextPage");
  EXPECT_EQ(pageField()->text(), "abc");
  EXPECT_EQ(pageList(0)->currentRow(), 5);
  EXPECT_EQ(pageList(1)->currentRow(), 7);
  EXPECT_EQ(headerOf(1), "Page  1");
}

TEST_F(LoadTextFile, MegabyteLineIsShownCutToAFewHundredCharacters) {
  // A line of 1 << 20 = 1048576 bytes sits at row 3, after the header, the blank row and "short".
  loadBook("short\n" + std::string(1 << 20, 'w') + "\n");
  const QAbstractItemModel* lines = control<QAbstractItemView>("LstText")->model();
  const QString shown = lines->data(lines->index(3, 0)).toString();
  EXPECT_TRUE(shown.startsWith("wwww"));
  EXPECT_LT(shown.size(), 1000);
  EXPECT_EQ(pageList(1)->item(3)->text(), shown);
}

TEST_F(StartUp, PathFieldIsDrawnAboveTheBookLineList) {
  const QLineEdit* path = control<QLineEdit>("txtBookTextFile");
  // In twips, the path field spans 0 to 285 and LstText starts at 240, so the field's bottom row
  // lies inside LstText.
  const QPoint overlap(10, path->geometry().bottom());
  ASSERT_TRUE(control<QWidget>("LstText")->geometry().contains(overlap));
  // childAt returns the topmost widget at that point, which must be the path field or a part of
  // it.
  const QWidget* top = window->centralWidget()->childAt(overlap);
  EXPECT_TRUE(top == path || path->isAncestorOf(top));
}

}  // namespace
