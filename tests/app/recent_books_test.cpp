/*
 * Checks the Recent menu, and opening books by drag and drop, through the same fixture as the main
 * window tests. RecentMenu reads the menu as a user sees it. It emits aboutToShow first, because
 * the entries are built when the menu opens, and it marks disabled entries with parentheses. The
 * stored list is also read straight from a new RecentBooks, which shows that it outlives a window.
 */
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include "app/recent_books.h"
#include "tests/app/main_window_fixture.h"

namespace {

class RecentMenu : public MainWindowTest {
 protected:
  QMenu* recentMenu() const { return control<QMenu>("mnuRecent"); }
  // The entries the Recent menu shows when it is opened.
  QStringList shownEntries() const {
    emit recentMenu()->aboutToShow();
    QStringList shown;
    for (const QAction* entry : recentMenu()->actions()) {
      shown << (entry->isEnabled() ? entry->text() : QStringLiteral("(%1)").arg(entry->text()));
    }
    return shown;
  }
  QAction* shownEntry(const QString& path) const {
    emit recentMenu()->aboutToShow();
    for (QAction* entry : recentMenu()->actions()) {
      if (entry->text() == path) return entry;
    }
    ADD_FAILURE() << "no Recent entry " << path.toStdString();
    return nullptr;
  }
  QString bookPath() const { return QString::fromStdString(window->book().bookFilePath()); }
};

TEST_F(RecentMenu, ListsTheLastEightBooksNewestFirstEachOnce) {
  // With no books, the menu shows a single disabled placeholder.
  EXPECT_EQ(shownEntries(), QStringList{"(No book opened yet)"});
  QStringList paths;
  for (int i = 0; i < 10; ++i) paths << writeBook("book" + std::to_string(i) + ".txt", "text\n");
  for (const QString& path : paths) loadThroughMenu(path);
  loadThroughMenu(paths[5]);  // moves to the front, not in twice

  // Ten books are loaded, then paths[5] again. Eight remain, newest first, and paths[0] and
  // paths[1] have fallen off the end.
  EXPECT_EQ(shownEntries(), QStringList({paths[5], paths[9], paths[8], paths[7], paths[6],
                                         paths[4], paths[3], paths[2]}));
}

TEST_F(RecentMenu, EntryLoadsItsBookAndOutlivesTheWindow) {
  const QString first = loadBook("first book\n", "first.txt");
  const QString second = loadBook("second book\n", "second.txt");

  // A program started later finds the same list.
  window = std::make_unique<FolioraSetup>(dialogs, clock);
  QAction* entry = shownEntry(first);
  ASSERT_NE(entry, nullptr);
  entry->trigger();
  EXPECT_EQ(bookPath(), first);
  EXPECT_EQ(pageList(1)->item(2)->text(), "first book");
  // Opening the first book moves it to the front, ahead of the second.
  EXPECT_EQ(shownEntries(), QStringList({first, second}));
}

TEST_F(RecentMenu, MissingBookIsTakenOffWithAWordAndTheBookShownStays) {
  const QString gone = loadBook("gone\n", "gone.txt");
  const QString kept = loadBook("kept\n", "kept.txt");
  // Removing the file leaves its Recent entry pointing at nothing.
  ASSERT_TRUE(QFile::remove(gone));
  QAction* entry = shownEntry(gone);
  ASSERT_NE(entry, nullptr);
  entry->trigger();

  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text,
            gone + " is no longer there; it was taken off the Recent menu.");
  EXPECT_EQ(shownEntries(), QStringList{kept});
  // The failed entry does not replace the book shown.
  EXPECT_EQ(bookPath(), kept);
}

TEST_F(RecentMenu, PathWithAnAmpersandIsShownAsItIs) {
  const QString path = loadBook("text\n", "Tom & Jerry.txt");
  emit recentMenu()->aboutToShow();
  const QAction* entry = recentMenu()->actions().value(0);
  ASSERT_NE(entry, nullptr);
  // A single & in an action's text marks an access key, so it is doubled to be shown as it is.
  EXPECT_EQ(entry->text(), QString(path).replace("&", "&&"));
}

TEST_F(RecentMenu, UnreadableBookIsReportedAndNotListed) {
  loadThroughMenu(QString::fromStdString(dir.path() / "missing.txt"));
  EXPECT_EQ(dialogs.messages.size(), 1u);
  // A new RecentBooks reads the stored list, which the failed load left empty.
  EXPECT_EQ(RecentBooks().books(), QStringList());
}

using OpenBook = MainWindowTest;

TEST_F(OpenBook, DroppedTextFileIsLoadedAsLoadTextFileLoadsIt) {
  const QString path = writeBook("dropped.txt", "dropped book\n");
  loadBook("the book before\n");
  typePage("3");
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(path)});
  // The drag must be accepted on entering for the drop to follow.
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window.get(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window.get(), &drop);

  EXPECT_EQ(QString::fromStdString(window->book().bookFilePath()), path);
  // The page typed before the drop is kept for the new book, as with Load Text File.
  EXPECT_EQ(pageField()->text(), "3");
  EXPECT_EQ(RecentBooks().books().value(0), path);
  // The fields take no drop of their own, so a drop anywhere reaches the window.
  EXPECT_FALSE(control<QLineEdit>("txtBookTextFile")->acceptDrops());
  EXPECT_FALSE(pageField()->acceptDrops());
}

TEST_F(OpenBook, DragOfSomethingOtherThanAFileIsRefused) {
  QMimeData data;
  data.setText("some words");
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  // Qt events start out accepted, so the flag is cleared to see whether the window accepts this
  // one.
  enter.setAccepted(false);
  QApplication::sendEvent(window.get(), &enter);
  EXPECT_FALSE(enter.isAccepted());
}

}  // namespace
