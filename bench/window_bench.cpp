// Times the main window's Load Text File and Next on a large book, beside the layout alone.
#include <benchmark/benchmark.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QStandardPaths>
#include <QFile>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <vector>

#include "app/foliora_setup.h"
#include "booklet_window/booklet_window.h"
#include "bench/book_generator.h"
#include "bench/scripted_dialogs.h"
#include "booklet/book.h"
#include "toolkit/clock.h"

namespace {

using bench::ScriptedDialogs;

constexpr int kLines = 300000;

void BM_LoadFileAlone(benchmark::State& state) {
  const std::string path = bench::generatedBookFile(kLines);
  booklet::Book book;
  for (auto _ : state) {
    auto failure = book.loadBook(path);
    benchmark::DoNotOptimize(failure);
  }
}

void BM_LoadTextFileThroughWindow(benchmark::State& state) {
  ScriptedDialogs dialogs(QString::fromStdString(bench::generatedBookFile(kLines)));
  FolioraSetup window(dialogs, toolkit::systemClock());
  window.show();
  QApplication::processEvents();
  auto* load = window.findChild<QAction*>(QStringLiteral("mnuLoadTextFile"));
  for (auto _ : state) {
    load->trigger();
    QApplication::processEvents();  // the views repaint
  }
  if (dialogs.messages) state.SkipWithError("the book did not load");
}

void BM_NextPageThroughWindow(benchmark::State& state) {
  ScriptedDialogs dialogs(QString::fromStdString(bench::generatedBookFile(kLines)));
  FolioraSetup window(dialogs, toolkit::systemClock());
  window.show();
  window.findChild<QAction*>(QStringLiteral("mnuLoadTextFile"))->trigger();
  QApplication::processEvents();
  auto* next = window.findChild<QPushButton*>(QStringLiteral("cmdNextPage"));
  for (auto _ : state) {
    next->click();
    QApplication::processEvents();
  }
}

// Paints the book line list while it shows a line of a megabyte, which it shows cut.
void BM_PaintMegabyteLine(benchmark::State& state) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("long-line.txt"));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(1 << 20, 'w') + "\n") < 0) {
    state.SkipWithError("the book could not be written");
    return;
  }
  file.close();
  ScriptedDialogs dialogs(path);
  FolioraSetup window(dialogs, toolkit::systemClock());
  window.show();
  window.findChild<QAction*>(QStringLiteral("mnuLoadTextFile"))->trigger();
  QApplication::processEvents();
  auto* lines = window.findChild<QAbstractItemView*>(QStringLiteral("LstText"));
  for (auto _ : state) {
    QPixmap painted = lines->grab();
    benchmark::DoNotOptimize(painted);
  }
}

// Turns the booklet window to sheets spread over the whole book, 100 of them in a scattered
// order: the writer makes each sheet's two sides and Poppler draws them at the size the
// preview shows them. Reports the median, the 95th percentile and the longest turn.
void BM_TurnSheetInBookletWindow(benchmark::State& state) {
  ScriptedDialogs dialogs(QString::fromStdString(bench::generatedBookFile(kLines)));
  FolioraSetup window(dialogs, toolkit::systemClock());
  window.show();
  window.findChild<QAction*>(QStringLiteral("mnuLoadTextFile"))->trigger();
  window.findChild<QAction*>(QStringLiteral("mnuPrintBooklet"))->trigger();
  BookletWindow* booklet = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (!booklet) booklet = qobject_cast<BookletWindow*>(top);
  }
  QSpinBox* sheet = booklet ? booklet->findChild<QSpinBox*>(QStringLiteral("spnSheet")) : nullptr;
  if (!sheet || sheet->maximum() < 2) {
    state.SkipWithError("the booklet window shows no sheets");
    return;
  }
  // The preview is drawn on its own thread; a turn ends when its pictures are shown.
  const auto waitForPreview = [booklet] {
    while (!booklet->isPreviewShown()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  };
  waitForPreview();
  std::vector<double> turns;
  for (auto _ : state) {
    // Steps of 37 hundredths of the book visit a hundred sheets once each, far apart.
    const long long k = (static_cast<long long>(turns.size()) * 37) % 100;
    const int next = int(1 + k * (sheet->maximum() - 1) / 99);
    const auto start = std::chrono::steady_clock::now();
    sheet->setValue(next == sheet->value() ? next % sheet->maximum() + 1 : next);
    waitForPreview();
    turns.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(turns.begin(), turns.end());
  const auto at = [&](double share) {
    return turns[std::min(turns.size() - 1, std::size_t(share * double(turns.size())))];
  };
  state.counters["p50_ms"] = at(0.50);
  state.counters["p95_ms"] = at(0.95);
  state.counters["max_ms"] = turns.back();
}

}  // namespace

BENCHMARK(BM_LoadFileAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTextFileThroughWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NextPageThroughWindow)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintMegabyteLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TurnSheetInBookletWindow)->Unit(benchmark::kMillisecond)->Iterations(100);

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The books it opens go on a Recent list in the toolkit's test folder, not the user's.
  QStandardPaths::setTestModeEnabled(true);
  QApplication application(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("foliora-bench"));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
