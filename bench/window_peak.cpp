// Loads one book into the main window (LOADS times in a row, once unless given), shows it,
// scrolls its book line list from top to bottom and through every page, and prints the peak
// resident memory of the process.
#include <sys/resource.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QScrollBar>
#include <cstdio>
#include <cstdlib>

#include "app/foliora_setup.h"
#include "bench/scripted_dialogs.h"
#include "toolkit/clock.h"

int main(int argc, char* argv[]) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: window_peak BOOK [LOADS]\n");
    return 2;
  }
  const int loads = argc == 3 ? std::max(1, std::atoi(argv[2])) : 1;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  bench::ScriptedDialogs dialogs(QString::fromLocal8Bit(argv[1]));
  FolioraSetup window(dialogs, toolkit::systemClock());
  window.show();
  for (int load = 0; load < loads; ++load) {
    window.findChild<QAction*>(QStringLiteral("mnuLoadTextFile"))->trigger();
    QApplication::processEvents();
  }
  if (dialogs.messages) {
    std::fprintf(stderr, "window_peak: the book did not load\n");
    return 1;
  }

  // Every stretch of the list is painted at least once on the way down.
  auto* list = window.findChild<QAbstractItemView*>(QStringLiteral("LstText"));
  QScrollBar* bar = list->verticalScrollBar();
  const int steps = 200;
  for (int step = 0; step <= steps; ++step) {
    bar->setValue(static_cast<int>(static_cast<long long>(bar->maximum()) * step / steps));
    list->viewport()->repaint();
  }

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("rows %d, peak resident memory %ld KiB\n", list->model()->rowCount(),
              usage.ru_maxrss);
  return 0;
}
