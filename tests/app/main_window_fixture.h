#pragma once

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <memory>

#include "app/foliora_setup.h"
#include "tests/support/books.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/recording_printer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/widgets.h"

// A main window with scripted dialogs, and ways to drive it as a user would.
class MainWindowTest : public testing::Test {
 protected:
  MainWindowTest()
      : window(std::make_unique<FolioraSetup>(dialogs, clock, [this] {
          return std::make_unique<testsupport::RecordingPrinter>(printed, printerError,
                                                                 printerFailsAfter);
        })) {
    // Each test starts with no recent books.
    QSettings().clear();
  }

  template <class Widget>
  Widget* control(const char* name) const {
    return testsupport::child<Widget>(window.get(), name);
  }
  QAction* menuEntry(const char* name) const { return control<QAction>(name); }
  QLineEdit* pageField() const { return control<QLineEdit>("txtThisPage"); }
  QListWidget* pageList(int side) const {
    return control<QListWidget>(side == 0 ? "lstPages(0)" : "lstPages(1)");
  }

  // Loads a book through the Load Text File menu entry, the dialog answering with path.
  void loadThroughMenu(const std::optional<QString>& path) {
    dialogs.fileAnswers << path.value_or(QString());
    menuEntry("mnuLoadTextFile")->trigger();
  }
  QString writeBook(const std::string& name, const std::string& text) {
    return QString::fromStdString(dir.write(name, text));
  }
  QString loadBook(const std::string& text, const std::string& name = "book.txt") {
    const QString path = writeBook(name, text);
    loadThroughMenu(path);
    return path;
  }

  void click(const char* button) {
    QTest::mouseClick(control<QPushButton>(button), Qt::LeftButton);
  }
  void typePage(const QString& text) {
    pageField()->selectAll();
    QTest::keyClick(pageField(), Qt::Key_Backspace);
    QTest::keyClicks(pageField(), text);
  }
  void clickPageField() { QTest::mouseClick(pageField(), Qt::LeftButton); }

  // Waits until a window of the given kind is the active window and returns it.
  template <class Window>
  static Window* waitForActive() {
    Window* found = nullptr;
    const bool came = QTest::qWaitFor(
        [&] { return (found = qobject_cast<Window*>(QApplication::activeWindow())) != nullptr; });
    if (!came) ADD_FAILURE() << "the window did not become active";
    return found;
  }

  // Returns the header row of a page list ("Page  5"), or nothing for an empty list.
  QString headerOf(int side) const {
    return pageList(side)->count() ? pageList(side)->item(0)->text() : QString();
  }

  static std::string numberedLines(int n) { return testsupport::numberedLines(n); }

  testsupport::TempDir dir;
  // The program starts in the test's folder, where it finds its help and project files.
  testsupport::CurrentDirectory startDirectory{dir.path()};
  testsupport::FakeDialogs dialogs;
  testsupport::FixedClock clock;
  // What the window's printers print, and how the next one fails.
  std::shared_ptr<testsupport::PrintRecord> printed = std::make_shared<testsupport::PrintRecord>();
  QString printerError;
  int printerFailsAfter = -1;
  std::unique_ptr<FolioraSetup> window;
};
