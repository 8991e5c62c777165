#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "booklet/signatures.h"
#include "printing/booklet_job.h"
#include "printing/sheet_printing.h"
#include "printing/worker_thread.h"
#include "tests/support/books.h"
#include "tests/support/recording_printer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/widgets.h"

namespace {

TEST(PrtText, SetsFontThenPositionThenPrints) {
  auto record = std::make_shared<testsupport::PrintRecord>();
  testsupport::RecordingPrinter printer(record);
  printing::PrtText(printer, "abc", 35, 2, 1, 250, "Courier New", 8.25f, true);
  EXPECT_EQ(record->log, QStringList({"FontSize 8.25", "FontName Courier New", "FontBold true",
                                      "CurrentX 8750", "CurrentY 750", "Print abc"}));
}

// A job ends one of four ways, and says each in the words both programs show.
TEST(BookletJob, EndsDoneCancelledOnAChangedBookOrOnAFailureAndSaysWhich) {
  using Outcome = printing::BookletJobResult::Outcome;
  struct Case {
    const char* name;
    std::function<void(printing::BookletJob&, const std::string& path)> atThirdSide;
    int failAfter;
    Outcome outcome;
    QString said;  // with %1 for the book's path
  };
  const Case cases[] = {
      {"every sheet side made", {}, -1, Outcome::Done, {}},
      {"cancelled", [](printing::BookletJob& job, const std::string&) { job.cancel(); }, -1,
       Outcome::Cancelled, {}},
      {"book saved meanwhile",
       [](printing::BookletJob&, const std::string& path) {
         std::FILE* file = std::fopen(path.c_str(), "a");
         std::fputs("one more line\n", file);
         std::fclose(file);
       },
       -1, Outcome::BookChanged,
       "\"%1\" changed while its booklet was made; the booklet was abandoned"},
      {"printer fails", {}, 300, Outcome::Failed, "the printer jammed"},
      {"memory runs out",
       [](printing::BookletJob&, const std::string&) { throw std::bad_alloc(); }, -1,
       Outcome::Failed, "there is not enough memory to make the booklet"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    testsupport::TempDir dir;
    const std::string path = dir.write("book.txt", testsupport::numberedLines(520));
    booklet::Book book;
    ASSERT_FALSE(book.loadBook(path));
    printing::BookletJob job(book, {});
    ASSERT_EQ(job.pages().size(), 10u);
    auto record = std::make_shared<testsupport::PrintRecord>();
    testsupport::RecordingPrinter printer(record, {}, row.failAfter);
    const auto result = job.run(printer, [&](int done, int total) {
      EXPECT_EQ(total, 10);
      if (done == 2 && row.atThirdSide) row.atThirdSide(job, path);
    });
    EXPECT_EQ(result.outcome, row.outcome);
    EXPECT_EQ(result.sheetSidesSent, row.outcome == Outcome::Done ? 10 : 0);
    EXPECT_EQ(record->printed().constLast(), row.outcome == Outcome::Done ? "EndDoc" : "KillDoc");
    EXPECT_EQ(result.said(), row.said.isEmpty() ? QStringList()
                                                : QStringList{row.said.arg(QString::fromStdString(path))});
  }
}

// Each batch handed over runs once, on the helper thread or on the caller that finishes it
// before the thread begins it, and is done when finish returns; a withdrawn batch runs at most
// once, and not after withdraw returns.
TEST(WorkerThread, RunsEachBatchOnceOnWhicheverThreadComesFirst) {
  constexpr int kBatches = 400;
  std::vector<std::atomic<int>> runs(kBatches);
  std::vector<long long> results(kBatches, 0);
  std::vector<int> runsWhenWithdrawn(kBatches, -1);
  {
    printing::WorkerThread worker;
    std::vector<printing::WorkerThread::Ticket> tickets;
    for (int i = 0; i < kBatches; ++i) {
      tickets.push_back(worker.handOver([&, i] {
        ++runs[std::size_t(i)];
        results[std::size_t(i)] = 1LL * i * i;
      }));
      if (i % 3 == 0) worker.finish(tickets.back());
      if (i % 7 == 1) {
        worker.withdraw(tickets.back());
        EXPECT_TRUE(worker.done(tickets.back()));
        runsWhenWithdrawn[std::size_t(i)] = runs[std::size_t(i)];
      }
    }
    for (int i = 0; i < kBatches; ++i) {
      if (runsWhenWithdrawn[std::size_t(i)] >= 0) continue;
      worker.finish(tickets[std::size_t(i)]);
      EXPECT_TRUE(worker.done(tickets[std::size_t(i)]));
      EXPECT_EQ(results[std::size_t(i)], 1LL * i * i) << "batch " << i;
    }
  }
  for (int i = 0; i < kBatches; ++i) {
    const int withdrawn = runsWhenWithdrawn[std::size_t(i)];
    EXPECT_EQ(runs[std::size_t(i)], withdrawn >= 0 ? withdrawn : 1) << "batch " << i;
    if (withdrawn >= 0) {
      EXPECT_LE(withdrawn, 1) << "batch " << i;
    }
  }
}

// While the caller waits for a batch the thread is on, it does a later one the thread has not
// begun: here the batch the thread is on goes on only once the later one has run.
TEST(WorkerThread, WaitingCallerDoesALaterBatchMeanwhile) {
  std::promise<void> laterRan;
  std::promise<void> firstBegun;
  std::atomic<bool> releasedInTime = false;
  std::thread::id laterThread;
  printing::WorkerThread worker;
  const auto first = worker.handOver([&] {
    firstBegun.set_value();
    releasedInTime = laterRan.get_future().wait_for(std::chrono::seconds(30)) ==
                     std::future_status::ready;
  });
  firstBegun.get_future().wait();
  const auto later = worker.handOver([&] {
    laterThread = std::this_thread::get_id();
    laterRan.set_value();
  });
  worker.finish(first);
  EXPECT_TRUE(releasedInTime);
  EXPECT_TRUE(worker.done(later));
  EXPECT_EQ(laterThread, std::this_thread::get_id());
}

}  // namespace

#include "printing/system_printer.h"

namespace {

// The test runs with CUPS_SERVER naming a scheduler that is not there.
TEST(SystemPrinter, WithoutASchedulerSaysSoAndPrintsNothing) {
  printing::SystemPrinter printer;
  EXPECT_EQ(printer.errorString(), "No print scheduler answers at /nonexistent/cups.sock");
  EXPECT_FALSE(printer.Print("x"));
  EXPECT_FALSE(printer.EndDoc());
}

}  // namespace
