// The back sides of a PDF turned for a printer that turns sheets on the long edge, and the
// test sheet, as foliora-print writes them.
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include "tests/support/books.h"
#include "tests/support/pdf_text.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace {

using testsupport::readPdf;
using testsupport::runProcess;

class TwoSidedPdf : public testing::Test {
 protected:
  QString path(const char* name) const {
    return QString::fromStdString((dir.path() / name).string());
  }
  QByteArray bytesOf(const char* name) const {
    QFile file(path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  testsupport::TempDir dir;
};

TEST_F(TwoSidedPdf, TurnsEveryBackUpsideDownWhenAskedAndIsUnchangedOtherwise) {
  // Sixteen pages: four sheets, a front and a back each.
  const QString book =
      QString::fromStdString(dir.write("book.txt", testsupport::numberedLines(450)));
  struct Case {
    const char* name;
    QStringList args;
    const char* seen;
  };
  const Case cases[] = {
      {"as laid out", {}, "uuuuuuuu"},
      {"backs turned", {"--turn-backs", "yes"}, "utututut"},
      {"backs turned, last sheet side first",
       {"--turn-backs", "yes", "--reverse"},
       "tututu"
       "tu"},
      {"backs turned in signatures of one sheet",
       {"--turn-backs", "yes", "--sheets-per-signature", "1"},
       "utututut"},
      {"backs turned on a range of sheets", {"--turn-backs", "yes", "--sheets", "2-3"}, "utut"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const auto result =
        runProcess(FOLIORA_PRINT_PATH, QStringList{book, "--pdf", path("out.pdf")} + row.args);
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_EQ(testsupport::headerEdges(path("out.pdf")), row.seen);
  }

  // Not turning them writes the very bytes of a PDF made without the option.
  ASSERT_EQ(runProcess(FOLIORA_PRINT_PATH, {book, "--pdf", path("plain.pdf")}).status, 0);
  ASSERT_EQ(
      runProcess(FOLIORA_PRINT_PATH, {book, "--pdf", path("not-turned.pdf"), "--turn-backs", "no"})
          .status,
      0);
  EXPECT_EQ(bytesOf("plain.pdf"), bytesOf("not-turned.pdf"));
  EXPECT_FALSE(bytesOf("plain.pdf").isEmpty());
}

TEST_F(TwoSidedPdf, TestSheetShowsEachSideItsPageNumbersAndWhichWayIsUp) {
  struct Case {
    const char* name;
    QStringList args;
    QStringList sides;  // what each page says it is, in print order
    const char* pages;  // each page's two page numbers, left then right as printed
    bool backTurned;
  };
  const Case cases[] = {
      {"one sheet, both sides", {}, {"sheet 1 front", "sheet 1 back"}, "8 1|2 7", false},
      {"backs turned", {"--turn-backs", "yes"}, {"sheet 1 front", "sheet 1 back"}, "8 1|7 2", true},
      {"the fronts pass",
       {"--sides", "fronts"},
       {"sheet 1 front", "sheet 2 front"},
       "8 1|6 3",
       false},
      {"the backs pass, last one first",
       {"--sides", "backs", "--reverse"},
       {"sheet 2 back", "sheet 1 back"},
       "4 5|2 7",
       false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const auto result = runProcess(
        FOLIORA_PRINT_PATH, QStringList{"--test-sheet", "--pdf", path("test.pdf")} + row.args);
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    const testsupport::PdfText pdf = readPdf(path("test.pdf"));
    ASSERT_EQ(testsupport::pagesWithWords(pdf), row.sides.size());
    QStringList numbers;
    for (int page = 1; page <= row.sides.size(); ++page) {
      const QString& side = row.sides[page - 1];
      const QList<testsupport::Word> words = pdf.on(page);
      EXPECT_TRUE(testsupport::textOn(pdf, page).contains(side + " ")) << side.toStdString();
      // Each page's number stands under its arrow; left to right as the page is shown.
      QMap<double, QString> byX;
      for (qsizetype w = 0; w + 1 < words.size(); ++w) {
        if (words[w].text == "page") byX.insert(words[w].x, words[w + 1].text);
      }
      numbers << QStringList(byX.values()).join(' ');
      const bool turned = row.backTurned && side.endsWith("back");
      // The foot line stands at the bottom of an upright page.
      double footY = -1;
      for (const testsupport::Word& word : words) {
        if (word.text == "Foliora") footY = word.y;
      }
      EXPECT_EQ(footY > pdf.pageHeight / 2, !turned) << side.toStdString();
    }
    EXPECT_EQ(numbers.join('|'), row.pages);
  }
}

}  // namespace
