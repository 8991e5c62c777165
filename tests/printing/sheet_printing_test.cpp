#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "booklet/signatures.h"
#include "printing/booklet_job.h"
#include "printing/sheet_printing.h"
#include "printing/sheet_side_decoder.h"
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
       "\"%1\" changed while it was printed; the booklet was abandoned"},
      {"printer fails", {}, 300, Outcome::Failed, "the printer jammed"},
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

// Rows read ahead on the idle thread, by the caller, or by both at once print alike, and a
// place is used again only once nobody reads from it.
TEST(SheetSideDecoder, EveryRowReadsAsPrintedTextReadsIt) {
  using printing::ReadRows;
  // Every form a row takes, and a row longer than the thread decodes.
  static const std::vector<std::string> kRows = {"plain text",
                                                 "caf\xc3\xa9 \xce\xb8\xce\xac \xe5\x8d\xb0",
                                                 "caf\xe9",
                                                 "a\tb\x01",
                                                 std::string(5000, 'x') + "\xc3\xa9",
                                                 std::string(5000, 'y'),
                                                 "\xef\xbb\xbf\xc3\xa9",
                                                 ""};
  const auto sideOf = [](std::size_t number) {
    printing::SheetSide side;
    for (std::size_t row = 0; row < booklet::kRowsPerPage; ++row) {
      side.left.emplace_back(kRows[(number + row) % kRows.size()]);
      side.right.emplace_back(kRows[(number * 7 + row) % kRows.size()]);
    }
    return side;
  };
  const auto printedAs = [](const booklet::Entry& entry, const ReadRows::Row& row) {
    switch (row.form) {
      case ReadRows::Form::Blank:
        return QString();
      case ReadRows::Form::Ascii:
        return QString::fromLatin1(entry.text());
      case ReadRows::Form::Units:
        return QString::fromUtf16(row.units.data(), qsizetype(row.units.size()));
      case ReadRows::Form::Unread:
        break;
    }
    return printing::printedText(entry);
  };

  printing::SheetSideDecoder decoder;
  constexpr std::size_t kSides = 300;
  std::size_t offered = 0;
  std::size_t taken = 0;
  for (std::size_t i = 0; i < kSides; ++i) {
    while (offered < kSides && decoder.hasRoom(offered)) {
      decoder.offer(offered, sideOf(offered));
      ++offered;
    }
    if (offered == i) {  // no room: the caller prints it the ordinary way
      ++offered;
      continue;
    }
    // Now and then the thread is given time to read ahead.
    if (i % 3 == 0) std::this_thread::sleep_for(std::chrono::microseconds(300));
    const auto [side, rows] = decoder.take(i);
    const printing::SheetSide expected = sideOf(i);
    for (const int column : {0, 1}) {
      for (int row = 0; row < booklet::kRowsPerPage; ++row) {
        const booklet::Entry& entry = (column == 0 ? side.left : side.right)[std::size_t(row)];
        ASSERT_EQ(entry.text(),
                  (column == 0 ? expected.left : expected.right)[std::size_t(row)].text());
        EXPECT_EQ(printedAs(entry, rows.columns[std::size_t(column)][std::size_t(row)]),
                  printing::printedText(entry))
            << "side " << i << ", column " << column << ", row " << row;
      }
    }
    decoder.release(i);
    ++taken;
  }
  EXPECT_GT(taken, kSides / 2);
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
