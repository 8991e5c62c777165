// Loads one book into the main window, then opens the booklet window and turns it through
// sheets all over the book; prints the resident memory before and after the booklet window.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QSpinBox>
#include <cstdio>

#include "app/foliora_setup.h"
#include "booklet_window/booklet_window.h"
#include "bench/scripted_dialogs.h"
#include "toolkit/clock.h"

namespace {

// The resident memory of the process now, in KiB.
long residentKiB() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  }
  return -1;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: booklet_window_peak BOOK\n");
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  bench::ScriptedDialogs dialogs(QString::fromLocal8Bit(argv[1]));
  FolioraSetup window(dialogs, toolkit::systemClock());
  window.show();
  window.findChild<QAction*>(QStringLiteral("mnuLoadTextFile"))->trigger();
  QApplication::processEvents();
  if (dialogs.messages) {
    std::fprintf(stderr, "booklet_window_peak: the book did not load\n");
    return 1;
  }
  const long mainWindow = residentKiB();

  window.findChild<QAction*>(QStringLiteral("mnuPrintBooklet"))->trigger();
  QApplication::processEvents();
  BookletWindow* booklet = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (!booklet) booklet = qobject_cast<BookletWindow*>(top);
  }
  QSpinBox* sheet = booklet ? booklet->findChild<QSpinBox*>(QStringLiteral("spnSheet")) : nullptr;
  long highest = residentKiB();
  const int steps = 200;
  for (int step = 0; sheet && step <= steps; ++step) {
    sheet->setValue(1 + int(static_cast<long long>(sheet->maximum() - 1) * step / steps));
    // The preview is drawn on its own thread: each sheet is waited for until it shows.
    while (!booklet->isPreviewShown()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    highest = std::max(highest, residentKiB());
  }
  std::printf(
      "sheets %d; resident memory: main window %ld KiB, with the booklet window at most "
      "%ld KiB, %ld KiB more\n",
      sheet ? sheet->maximum() : 0, mainWindow, highest, highest - mainWindow);
  return 0;
}
