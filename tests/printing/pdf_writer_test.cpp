// The PDF writer on its own, writing into memory: what no sheet of a book shows.
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QRegularExpression>
#include <charconv>
#include <random>

#include "printing/byte_sink.h"
#include "printing/font_catalog.h"
#include "printing/pdf_document.h"
#include "printing/pdf_font.h"
#include "printing/pdf_printer.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"
#include "textfile/entry_text.h"

namespace {

// Keeps what it is given; tells whether the document ended well or was abandoned.
struct Received {
  std::string bytes;
  bool finished = false;
  bool abandoned = false;
};

class MemorySink : public printing::ByteSink {
 public:
  explicit MemorySink(Received& received) : received_(received) {}
  bool write(const char* data, std::size_t size) override {
    received_.bytes.append(data, size);
    return true;
  }
  bool finish() override { return received_.finished = true; }
  void abandon() override { received_.abandoned = true; }
  QString errorString() const override { return {}; }

 private:
  Received& received_;
};

class PdfWriter : public testing::Test {
 protected:
  std::unique_ptr<printing::PdfPrinter> printer(bool blankWhenEmpty = true) {
    return std::make_unique<printing::PdfPrinter>(std::make_unique<MemorySink>(received),
                                                  *printing::paperNamed("A4"),
                                                  QStringLiteral("test"), blankWhenEmpty);
  }
  // A new document, its lines in the books' print font and size, cut at clipTwips.
  std::unique_ptr<printing::PdfPrinter> clippedPrinter(double clipTwips) {
    received = {};
    auto pdf = printer();
    pdf->FontName("Courier New");
    pdf->FontSize(8.25);
    pdf->ClipRight(clipTwips);
    return pdf;
  }
  QString saved() const { return QString::fromStdString(dir.write("out.pdf", received.bytes)); }

  Received received;
  testsupport::TempDir dir;
};

TEST_F(PdfWriter, CffFontsAreEmbeddedAsOpenTypeSubsets) {
  auto pdf = printer();
  pdf->FontName("Nimbus Mono PS");
  pdf->FontBold(true);
  pdf->FontSize(10);
  ASSERT_TRUE(pdf->Print("Outlines in CFF"));
  ASSERT_TRUE(pdf->EndDoc());
  EXPECT_TRUE(received.finished);
  const QString path = saved();
  EXPECT_EQ(testsupport::runProcess("qpdf", {"--check", path}).status, 0);
  const QString fonts = testsupport::runProcess("pdffonts", {path}).out;
  EXPECT_TRUE(fonts.contains(
      QRegularExpression(R"(\+NimbusMonoPS-Bold\s+CID Type 0C \(OT\)\s+Custom\s+yes yes yes)")))
      << fonts.toStdString();
  EXPECT_EQ(testsupport::runProcess("pdftotext", {path, "-"}).out.simplified(), "Outlines in CFF");
}

TEST_F(PdfWriter, OnlyRegularFilesOpenAsFonts) {
  // A FIFO no one writes into would hold the run for good.
  const std::string fifo = (dir.path() / "font.ttf").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(printing::PdfFont::open(fifo, 0), nullptr);
  EXPECT_EQ(printing::PdfFont::open(dir.path().string(), 0), nullptr);
  EXPECT_NE(printing::PdfFont::open(
                "/usr/share/fonts/truetype/liberation/LiberationMono-Bold.ttf", 0),
            nullptr);
}

TEST_F(PdfWriter, OnlyWhatShowsOfAHugeLineIsWritten) {
  auto pdf = clippedPrinter(1000);  // 50 points: ten characters of 4.95 and part of an eleventh
  ASSERT_TRUE(pdf->Print(QString(1000000, QLatin1Char('x'))));
  // Marks alone take no room: what cannot show is left out all the same.
  pdf->CurrentY(500);
  ASSERT_TRUE(pdf->Print(QString(1000000, QChar(0x301))));
  ASSERT_TRUE(pdf->EndDoc());
  EXPECT_EQ(pdf->cutLines(), 2);
  EXPECT_LT(received.bytes.size(), 20000u);
  const QString text = testsupport::runProcess("pdftotext", {saved(), "-"}).out;
  EXPECT_EQ(text.section('\n', 0, 0).trimmed(), QString(11, QLatin1Char('x')));
}

// A glyph shows when it starts before the clip; one that ends past the clip makes the line
// cut. Bytes of printable ASCII and the same text given as a string print the same page, and
// a line printed again, once its glyphs are known, prints as the first time.
TEST_F(PdfWriter, AsciiBytesAndTextShowTheSameGlyphsUpToTheClip) {
  // Courier New's glyphs (and its metric twin's) are 1229/2048 of the size wide.
  const double tenGlyphs = 10 * 8.25 * 1229 / 2048 * 20;  // twips
  struct Case {
    double clipTwips;
    int length;
    int shown;
    bool cut;
  };
  const Case cases[] = {
      {tenGlyphs, 9, 9, false},
      {tenGlyphs, 10, 10, false},  // ten glyphs end on the clip exactly
      {tenGlyphs, 11, 10, true},
      {tenGlyphs - 0.01, 10, 10, true},
      {tenGlyphs + 0.01, 11, 11, true},
      {0, 3, 0, true},
      {2000, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.clipTwips << " twips, " << c.length << " characters");
    const std::string line(std::size_t(c.length), 'x');
    std::string pages[2];
    for (const bool ascii : {false, true}) {
      auto pdf = clippedPrinter(c.clipTwips);
      for (const int y : {0, 2000}) {
        pdf->CurrentY(y);
        ASSERT_TRUE(ascii ? pdf->PrintAscii(line) : pdf->Print(QString::fromStdString(line)));
      }
      ASSERT_TRUE(pdf->EndDoc());
      EXPECT_EQ(pdf->cutLines(), c.cut ? 2 : 0);
      pages[ascii] = received.bytes;
    }
    EXPECT_EQ(pages[0], pages[1]);
    const QString text = testsupport::runProcess("pdftotext", {saved(), "-"}).out;
    QStringList rows;
    for (const QString& row : text.split(QLatin1Char('\n'))) {
      if (!row.trimmed().isEmpty()) rows << row.trimmed();
    }
    const QString shown(c.shown, QLatin1Char('x'));
    const QStringList expected = c.shown > 0 ? QStringList{shown, shown} : QStringList{};
    EXPECT_EQ(rows, expected);
  }
}

// A line cut just where a fallback font would take over shows nothing of that font, and the
// page names no font it does not use.
TEST_F(PdfWriter, ALineCutWhereAFallbackFontWouldBeginTakesNoneOfIt) {
  const double tenGlyphs = 10 * 8.25 * 1229 / 2048 * 20;  // twips, as above
  auto pdf = clippedPrinter(tenGlyphs);
  ASSERT_TRUE(pdf->Print(QString::fromUtf8("xxxxxxxxxx\u2605")));  // the star is in no Courier
  ASSERT_TRUE(pdf->EndDoc());
  EXPECT_EQ(pdf->cutLines(), 1);
  EXPECT_EQ(testsupport::runProcess("pdftotext", {saved(), "-"}).out.trimmed(), "xxxxxxxxxx");
  const QStringList fonts =
      testsupport::runProcess("pdffonts", {saved()}).out.split('\n', Qt::SkipEmptyParts).mid(2);
  EXPECT_EQ(fonts.size(), 1) << fonts.join('\n').toStdString();
}

// Bytes of UTF-8 a printer takes as they are print as their text does; what it does not take
// (a line it would cut, a character that could set it right to left, one it has not shown
// yet, bytes that are no plain UTF-8) it leaves to the decoded text, printing nothing.
TEST_F(PdfWriter, Utf8TakenAsItIsPrintsAsItsText) {
  const double clip = 20.5 * 8.25 * 1229 / 2048 * 20;  // twips, as above
  struct Case {
    const char* bytes;
    bool taken;  // once its glyphs were shown
  };
  const Case cases[] = {
      {"naïve café", true},
      {"日本 and ελλ", true},
      {"ññññññññññññññññññññ", true},
      {"ñññññññññññññññññññññ", false},   // the last glyph ends past the clip
      {"ññññññññññññññññññññññ", false},  // and the one after starts past it
      {"שלום", false},
      {"a\u202eb", false},
      {"tab\there", false},
      {"C1 \xc2\x85", false},
      {"bad \xff byte", false},
      {"\xc1\xa1 is an a, overlong", false},
      {"\xef\xbb\xbf" "byte order mark", false},
      {"emoji \xf0\x9f\x98\x80", false},
      {"e\xcc\x81 a mark", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const std::string_view bytes(c.bytes);
    std::string pages[2];
    for (const bool asItIs : {false, true}) {
      auto pdf = clippedPrinter(clip);
      for (const int y : {0, 2000}) {
        pdf->CurrentY(y);
        if (asItIs) {
          const bool taken = pdf->PrintPlainUtf8(bytes);
          if (y > 0) {
            EXPECT_EQ(taken, c.taken);
          }
          if (taken) continue;
        }
        ASSERT_TRUE(pdf->Print(textfile::withControlPictures(textfile::decodeText(bytes))));
      }
      ASSERT_TRUE(pdf->EndDoc());
      pages[asItIs] = received.bytes;
    }
    EXPECT_EQ(pages[0], pages[1]);
  }
}

// Fonts made ahead, near the end, on the helper thread give the document the fonts made at
// the end give it, whether glyphs or a whole font come after them or nothing does.
TEST_F(PdfWriter, FontsMadeNearTheEndAreThoseOfTheEnd) {
  const auto document = [](const QStringList& lines, int nearEndAfter) {
    Received made;
    printing::PdfPrinter pdf(std::make_unique<MemorySink>(made), *printing::paperNamed("A4"),
                             QStringLiteral("test"));
    pdf.FontName("Courier New");
    pdf.FontBold(true);
    pdf.FontSize(10);
    for (int i = 0; i < lines.size(); ++i) {
      EXPECT_TRUE(pdf.Print(lines[i]));
      if (i == nearEndAfter) pdf.NearEnd();
    }
    EXPECT_TRUE(pdf.EndDoc());
    return made.bytes;
  };
  const std::vector<QStringList> cases = {
      {"the same letters", "the same"},
      {"first letters", "then new ones: xyz QWERTY"},
      {"Latin first", "then 印刷 from another font, and ελληνικά"},
  };
  for (const QStringList& lines : cases) {
    const std::string atTheEnd = document(lines, -1);
    EXPECT_FALSE(atTheEnd.empty());
    EXPECT_EQ(document(lines, 0), atTheEnd) << lines.join(" / ").toStdString();
  }
}

TEST_F(PdfWriter, AnEmptyDocumentIsABlankPageOrNothingAtAll) {
  ASSERT_TRUE(printer(true)->EndDoc());
  EXPECT_TRUE(received.finished);
  EXPECT_EQ(testsupport::runProcess("qpdf", {"--show-npages", saved()}).out.trimmed(), "1");

  received = {};
  ASSERT_TRUE(printer(false)->EndDoc());  // as a print job: none is sent
  EXPECT_TRUE(received.bytes.empty());
  EXPECT_FALSE(received.finished);

  received = {};
  {
    auto dropped = printer();
    ASSERT_TRUE(dropped->Print("x"));
  }  // dropped before its end: abandoned, never finished
  EXPECT_TRUE(received.abandoned);
  EXPECT_FALSE(received.finished);
}

// Numbers are written with at most three decimals, without trailing zeros or a sign on zero.
// A cross-reference table gives offsets in ten digits; a file larger than that lists its
// objects in a stream, which readers check as strictly.
TEST_F(PdfWriter, PastTheTablesLargestOffsetTheObjectsAreListedInAStream) {
  for (const std::uint64_t largest :
       {printing::PdfDocument::kLargestTableOffset, std::uint64_t{100}}) {
    SCOPED_TRACE(largest);
    received = {};
    MemorySink sink(received);
    printing::FontCatalog fonts;
    printing::PdfDocument document(sink, fonts, 842, 595, QStringLiteral("test"), largest);
    for (int page = 0; page < 3; ++page) {
      ASSERT_TRUE(document.beginPage("0 0 100 100 re f\n"));
      ASSERT_TRUE(document.endPage());
    }
    ASSERT_TRUE(document.finish());
    ASSERT_GT(received.bytes.size(), 100u);
    const bool inAStream = largest == 100;
    EXPECT_EQ(received.bytes.find("\nxref\n0 ") == std::string::npos, inAStream);
    EXPECT_EQ(received.bytes.find("/Type /XRef") != std::string::npos, inAStream);
    const auto check = testsupport::runProcess("qpdf", {"--check", saved()});
    EXPECT_EQ(check.status, 0) << check.out.toStdString() << check.err.toStdString();
    EXPECT_EQ(check.err, "");
    EXPECT_EQ(testsupport::runProcess("qpdf", {"--show-npages", saved()}).out.trimmed(), "3");
  }
}

TEST(PdfNumber, IsTheShortestFixedFormOfThreeDecimals) {
  const std::pair<double, const char*> cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {12.5, "12.5"},
      {-12.5, "-12.5"},
      {0.001, "0.001"},
      {-0.001, "-0.001"},
      {425, "425"},
      {-425, "-425"},
      {557.907, "557.907"},
      {1.0 / 3, "0.333"},
      {-0.0004, "0"},
      {0.1 + 0.2, "0.3"},
      {1234567.25, "1234567.25"},
      {2.0 / 3, "0.667"},
      {1e18, "1000000000000000000"},
  };
  for (const auto& [value, text] : cases) {
    std::string out;
    printing::appendNumber(out, value);
    EXPECT_EQ(out, text) << value;
  }
  // Whole thousandths, the most common numbers of a page, read back as themselves.
  std::mt19937_64 random(7);
  std::uniform_int_distribution<long long> thousandths(-2'000'000'000, 2'000'000'000);
  for (int i = 0; i < 20000; ++i) {
    const double value = double(thousandths(random)) / 1000;
    std::string out;
    printing::appendNumber(out, value);
    double back = 0;
    std::from_chars(out.data(), out.data() + out.size(), back);
    ASSERT_EQ(back, value) << out;
    ASSERT_TRUE(out.back() != '0' || out.find('.') == std::string::npos) << out;
  }
}

struct PaperCase {
  const char* name;
  double width, height;  // landscape, in points; 0 for no such paper
};

TEST(PaperNamed, KnowsPrinterAndStandardNamesInAnyCase) {
  const PaperCase cases[] = {
      {"A4", 841.89, 595.28}, {"letter", 792, 612},
      {"LEGAL", 1008, 612},   {"iso_a5_148x210mm", 595.28, 419.53},
      {"b5", 708.66, 498.90},  // ISO, not the Japanese size of the printers' own name
      {"A4x", 0, 0},          {"", 0, 0},
  };
  for (const PaperCase& row : cases) {
    SCOPED_TRACE(row.name);
    const auto paper = printing::paperNamed(row.name);
    ASSERT_EQ(paper.has_value(), row.width > 0);
    if (!paper) continue;
    EXPECT_NEAR(paper->width, row.width, 0.05);
    EXPECT_NEAR(paper->height, row.height, 0.05);
    EXPECT_EQ(paper->left, 18);  // a quarter inch clear on each edge
    EXPECT_EQ(paper->top, 18);
  }
}

// The papers a PDF file is made on without loading the print system's library measure as
// the library has them, whatever the letter case they are named in.
TEST(PaperNamed, KnowsTheCommonPapersAsThePrintSystemDoes) {
  const struct {
    const char* name;
    const char* standard;  // as the print system names it
  } cases[] = {
      {"A4", "iso_a4_210x297mm"},   {"a4", "iso_a4_210x297mm"},
      {"LETTER", "na_letter_8.5x11in"}, {"Legal", "na_legal_8.5x14in"},
      {"a3", "iso_a3_297x420mm"},   {"A5", "iso_a5_148x210mm"},
      {"B5", "iso_b5_176x250mm"},   {"Tabloid", "na_ledger_11x17in"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(printing::standardPaperName(row.name), row.standard);
    const pwg_media_t* media = pwgMediaForPWG(row.standard);
    ASSERT_TRUE(media);
    const auto paper = printing::paperNamed(row.name);
    ASSERT_TRUE(paper);
    EXPECT_EQ(paper->width, media->length * (72.0 / 2540.0));  // as the library gives it
    EXPECT_EQ(paper->height, media->width * (72.0 / 2540.0));
  }
}

}  // namespace
