#pragma once

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QSettings>
#include <QSpinBox>
#include <QTest>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "app/foliora_setup.h"
#include "booklet_window/booklet_dialogs.h"
#include "booklet_window/booklet_window.h"
#include "booklet_window/print_targets.h"
#include "tests/support/books.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/recording_printer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/widgets.h"
#include "toolkit/clock.h"

namespace testsupport {

// Printers that exist only in the test: each job is recorded, its sheet sides readable as
// the page numbers of their headers.
class FakePrintTargets : public PrintTargets {
 public:
  struct Job {
    QString printer;
    QString paper;
    QString title;
    printing::JobOptions options;
    std::shared_ptr<PrintRecord> record = std::make_shared<PrintRecord>();

    // The two header page numbers of each sheet side, left then right: "8|1".
    QStringList sheetSides() const {
      QStringList sides{QString()};
      for (const QString& operation : record->printed()) {
        if (operation == "NewPage") sides << QString();
        if (!operation.startsWith("Print Page")) continue;
        QString& side = sides.last();
        side += (side.isEmpty() ? "" : "|") + operation.mid(10).trimmed();
      }
      return sides;
    }
  };

  // Asked on threads of the window's own: onAsk, when set, runs first in each question and
  // each job, and may hold the answer back.
  printing::PrinterList printers() override {
    if (onAsk) onAsk();
    return list;
  }

  PrinterFacts describe(const QString& printer, const QString& paper) override {
    if (onAsk) onAsk();
    described << printer + "/" + paper;
    PrinterFacts found = facts.count(printer) ? facts[printer] : PrinterFacts{};
    if (!paper.isEmpty() && found.error.isEmpty()) {
      found.area = *printing::paperNamed(paper.toStdString());
      found.paperName = paper;
    }
    return found;
  }

  // A printer that records what it is given, and runs onPrint on each text.
  class Printer : public RecordingPrinter {
   public:
    Printer(std::shared_ptr<PrintRecord> record, QString error, int failAfter,
            std::function<void(const QString&)> onPrint)
        : RecordingPrinter(std::move(record), std::move(error), failAfter),
          onPrint_(std::move(onPrint)) {}
    bool Print(const QString& text) override {
      if (onPrint_) onPrint_(text);
      return RecordingPrinter::Print(text);
    }
    QString statusNote() const override { return note; }
    QString note;

   private:
    std::function<void(const QString&)> onPrint_;
  };

  std::unique_ptr<printing::Printer> startJob(const QString& printer, const QString& paper,
                                              const QString& title,
                                              const printing::JobOptions& options) override {
    if (onAsk) onAsk();
    jobs.push_back({printer, paper, title, options});
    auto made = std::make_unique<Printer>(jobs.back().record, jobError, failAfter, onPrint);
    made->note = statusNote;
    return made;
  }

  printing::PrinterList list{{"Duplex", "Simplex"}, "Simplex", {}};
  std::map<QString, PrinterFacts> facts{
      {"Duplex", {{}, *printing::paperNamed("Letter"), "Letter", {true, true}, {}}},
      {"Simplex", {{}, *printing::paperNamed("A4"), "A4", {}, {}}},
      // Two more a test may offer: one that turns sheets on the long edge only, and one that
      // prints one side and stacks its sheets face up.
      {"LongEdge", {{}, *printing::paperNamed("A4"), "A4", {false, true}, {}}},
      {"FaceUp", {{}, *printing::paperNamed("A4"), "A4", {}, booklet::Stacking::FaceUp}}};
  QStringList described;
  std::vector<Job> jobs;
  QString jobError;
  int failAfter = -1;
  QString statusNote;
  std::function<void(const QString&)> onPrint;
  std::function<void()> onAsk;
};

// Answers the booklet window's own questions from a script.
class FakeBookletDialogs : public BookletDialogs {
 public:
  bool askToPrintBacks(QWidget*, const QString& steps, booklet::Stacking stacking,
                       bool& reversed) override {
    if (beforeAnswer) beforeAnswer();
    backsQuestions << steps;
    stackings << stacking;
    reversedOffered << reversed;
    reversed = reverseAnswer;
    return printBacksAnswer;
  }
  std::optional<QString> chooseFileToSave(QWidget*, const QString& proposed) override {
    proposedFiles << proposed;
    return saveAnswer;
  }

  std::function<void()> beforeAnswer;  // runs while the question is shown
  QStringList backsQuestions;
  QList<booklet::Stacking> stackings;
  QList<bool> reversedOffered;
  bool printBacksAnswer = true;
  bool reverseAnswer = false;
  QStringList proposedFiles;
  std::optional<QString> saveAnswer;
};

// Waits, answering events, until the booklet window has no print or save running, has the
// book laid out again for its wrapping, has its answers from the print scheduler and shows
// the sheet asked for last.
inline void settle(const BookletWindow* window) {
  QDeadlineTimer deadline(120000);
  while (window &&
         (window->isBusy() || window->isLayingOut() || window->isAskingScheduler() ||
          !window->isPreviewShown()) &&
         !deadline.hasExpired()) {
    QTest::qWait(2);
  }
  EXPECT_FALSE(deadline.hasExpired()) << "the booklet window was still busy after two minutes";
}

// The booklet window, the one there is at most.
inline BookletWindow* existingBooklet() {
  BookletWindow* found = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (auto* booklet = qobject_cast<BookletWindow*>(top)) {
      EXPECT_FALSE(found) << "a second booklet window";
      found = booklet;
    }
  }
  return found;
}

// Opens the booklet window by the main window's menu entry, or brings it to the front; a
// window newly shown asks for its printers, and the answers are waited for.
inline BookletWindow& openBooklet(QAction& menuEntry) {
  const BookletWindow* before = existingBooklet();
  const bool shownBefore = before && before->isVisible();
  menuEntry.trigger();
  BookletWindow* shown = existingBooklet();
  if (!shownBefore) settle(shown);
  return *shown;
}

// Chooses an entry of one of the booklet window's lists by its text, as the user would, and
// waits for what the window asks the print scheduler about it.
inline void choose(BookletWindow& window, const char* list, const QString& text) {
  auto* field = child<QComboBox>(&window, list);
  const int index = field->findText(text);
  ASSERT_GE(index, 0) << text.toStdString() << " is not in " << list;
  field->setCurrentIndex(index);
  settle(&window);
}

}  // namespace testsupport

// A main window with scripted dialogs and printers, and its booklet window.
class BookletWindowTest : public testing::Test {
 protected:
  BookletWindowTest()
      : window(std::make_unique<FolioraSetup>(dialogs, toolkit::systemClock(),
                                              FolioraSetup::PrinterFactory{},
                                              BookletWindow::Services{&targets, &bookletDialogs})) {
    // Each test starts with no printer's overrides kept.
    QSettings().clear();
  }

  QAction* menuEntry(const char* name) const {
    return testsupport::child<QAction>(window.get(), name);
  }

  QString loadBook(const std::string& text, const std::string& name = "book.txt") {
    const QString path = QString::fromStdString(dir.write(name, text));
    dialogs.fileAnswers << path;
    menuEntry("mnuLoadTextFile")->trigger();
    return path;
  }

  // Opens the booklet window from the main window's menu, or brings it to the front.
  BookletWindow& booklet() { return testsupport::openBooklet(*menuEntry("mnuPrintBooklet")); }
  void choose(const char* list, const QString& text) {
    testsupport::choose(booklet(), list, text);
  }
  static BookletWindow* existingBooklet() { return testsupport::existingBooklet(); }

  template <class Widget>
  Widget* control(const char* name) {
    return testsupport::child<Widget>(&booklet(), name);
  }
  // Holds each job as it prints the header of page 5: atPageFive is released when one gets
  // there, and the job goes on once goOn is released.
  void holdJobsAtPageFive() {
    targets.onPrint = [this](const QString& text) {
      if (text == "Page  5") {
        atPageFive.release();
        goOn.acquire();
      }
    };
  }

  // Clicks a button of the booklet window and waits for what it started.
  void click(const char* name) {
    QTest::mouseClick(control<QPushButton>(name), Qt::LeftButton);
    testsupport::settle(existingBooklet());
  }

  testsupport::TempDir dir;
  testsupport::FakeDialogs dialogs;
  testsupport::FakePrintTargets targets;
  testsupport::FakeBookletDialogs bookletDialogs;
  QSemaphore atPageFive, goOn;  // see holdJobsAtPageFive
  std::unique_ptr<FolioraSetup> window;
};
