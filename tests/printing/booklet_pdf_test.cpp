#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include "booklet/signatures.h"
#include "tests/support/books.h"
#include "tests/support/pdf_text.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/widgets.h"

namespace {

using testsupport::ProcessResult;
ProcessResult run(const QString& program, const QStringList& args) {
  return testsupport::runProcess(program, args);
}

using testsupport::PdfText;
using testsupport::Word;
using testsupport::headersOn;
using testsupport::readPdf;

class BookletPdf : public testing::Test {
 protected:
  QString book(const std::string& text) {
    return QString::fromStdString(dir.write("book.txt", text));
  }
  QString path(const char* name) const {
    return QString::fromStdString((dir.path() / name).string());
  }

  testsupport::TempDir dir;
};

TEST_F(BookletPdf, FivePageBookPrintsFourSheetSidesInPrintOrder) {
  // 140 lines fill five pages, so the book has eight.
  const ProcessResult result =
      run(FOLIORA_PRINT_PATH,
          {book(testsupport::numberedLines(140, "line")), "--pdf", path("out.pdf")});
  ASSERT_EQ(result.status, 0) << result.err.toStdString();
  EXPECT_EQ(result.err, "");
  const PdfText pdf = readPdf(path("out.pdf"));
  ASSERT_EQ(headersOn(pdf, 5), QStringList());
  EXPECT_EQ(headersOn(pdf, 1), QStringList({"8", "1"}));
  EXPECT_EQ(headersOn(pdf, 2), QStringList({"2", "7"}));
  EXPECT_EQ(headersOn(pdf, 3), QStringList({"6", "3"}));
  EXPECT_EQ(headersOn(pdf, 4), QStringList({"4", "5"}));
}

TEST_F(BookletPdf, SheetsPrintsBothSidesOfTheChosenSheetsAlone) {
  // 280 lines fill nine pages: twelve pages, three sheets.
  const ProcessResult result =
      run(FOLIORA_PRINT_PATH,
          {book(testsupport::numberedLines(280)), "--pdf", path("out.pdf"), "--sheets", "2-3"});
  ASSERT_EQ(result.status, 0) << result.err.toStdString();
  const PdfText pdf = readPdf(path("out.pdf"));
  EXPECT_EQ(headersOn(pdf, 1), QStringList({"10", "3"}));
  EXPECT_EQ(headersOn(pdf, 2), QStringList({"4", "9"}));
  EXPECT_EQ(headersOn(pdf, 3), QStringList({"8", "5"}));
  EXPECT_EQ(headersOn(pdf, 4), QStringList({"6", "7"}));
  EXPECT_EQ(headersOn(pdf, 5), QStringList());
}

TEST_F(BookletPdf, ColumnsAndRowsStandWhereTheSheetPutsThem) {
  const ProcessResult result =
      run(FOLIORA_PRINT_PATH,
          {book(testsupport::numberedLines(140, "line")), "--pdf", path("out.pdf")});
  ASSERT_EQ(result.status, 0);
  const PdfText pdf = readPdf(path("out.pdf"));
  EXPECT_GT(pdf.pageWidth, pdf.pageHeight);  // landscape

  // Page 4 of the PDF holds page 4 (left, lines 103–136) beside page 5 (right, 137–140).
  QMap<QString, Word> byText;
  for (const Word& word : pdf.on(4)) byText.insert(word.text, word);
  ASSERT_TRUE(byText.contains("line103") && byText.contains("line137"));
  const Word left = byText["line103"];
  const Word right = byText["line137"];
  EXPECT_NEAR(right.x - left.x, 425.0, 0.5);             // 8500 twips
  EXPECT_NEAR(right.y, left.y, 0.5);                     // both on row 2
  EXPECT_NEAR(byText["line104"].y - left.y, 12.5, 0.2);  // 250 twips a row
  EXPECT_NEAR(byText["line136"].y - left.y, 33 * 12.5, 0.5);
  EXPECT_EQ(byText["line140"].x, right.x);
}

TEST_F(BookletPdf, TextIsInCourierNewOrItsMetricTwin) {
  ASSERT_EQ(run(FOLIORA_PRINT_PATH, {book("a\n"), "--pdf", path("out.pdf")}).status, 0);
  const QStringList fonts = run("pdffonts", {path("out.pdf")}).out.split('\n').mid(2);
  QStringList names;
  for (const QString& line : fonts) {
    if (!line.trimmed().isEmpty()) names << line.section(' ', 0, 0);
  }
  ASSERT_EQ(names.size(), 1) << fonts.join("\n").toStdString();
  EXPECT_TRUE(names[0].contains(QRegularExpression("(CourierNew|LiberationMono)-?Bold")))
      << names[0].toStdString();
}

TEST_F(BookletPdf, LinesWiderThanTheColumnAreSaidAndCutShortOfTheFold) {
  // Page 2 prints on the left of the second sheet side; its wide line must stop as far short
  // of the fold as the right column begins past it, and nothing shows between.
  const ProcessResult result =
      run(FOLIORA_PRINT_PATH,
          {book("x\n#NP\n" + std::string(120, 'W') + "\n"), "--pdf", path("out.pdf")});
  ASSERT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "foliora-print: 1 line is wider than its column and is cut at its edge\n");

  ASSERT_EQ(run("pdftoppm",
                {"-r", "144", "-gray", "-png", "-f", "2", "-l", "2", path("out.pdf"), path("side")})
                .status,
            0);
  const QImage image(path("side-2.png"));
  ASSERT_FALSE(image.isNull());
  const auto darkIn = [&](double x0, double x1, double y0, double y1) {
    int dark = 0;
    for (int y = int(y0 * 2); y < int(y1 * 2); ++y) {
      for (int x = int(x0 * 2); x < int(x1 * 2); ++x) dark += qGray(image.pixel(x, y)) < 128;
    }
    return dark;
  };
  const double margin = 18, rowTop = margin + 12.5 * 3, rowBottom = rowTop + 11;
  const double fold = image.width() / 4.0, rightColumn = margin + 437.5;
  const double leftEdge = fold - (rightColumn - fold);
  EXPECT_GT(darkIn(leftEdge - 20, leftEdge - 1, rowTop, rowBottom), 0);
  EXPECT_EQ(darkIn(leftEdge + 1, image.width() / 2.0, rowTop, rowBottom), 0);
}

// Of a line far longer than any column shows, printing reads only the start: it prints the
// very PDF that the line's first few hundred bytes print, read as the whole line reads, and
// is said to be cut as they are.
TEST_F(BookletPdf, ALineOfAMegabytePrintsAsItsStartPrints) {
  using namespace std::string_literals;
  const auto repeated = [](const std::string& piece, std::size_t bytes) {
    std::string text;
    while (text.size() < bytes) text += piece;
    return text;
  };
  const auto bookOfLines = [&](std::size_t bytes) {
    return repeated("caf\xc3\xa9 x", bytes) + "\x93\n" +  // Windows-1252 by its last byte
           repeated("caf\xc3\xa9 x", bytes) + "\n" +      // UTF-8
           repeated("\0"s, bytes) + "\n" +                // control pictures
           repeated("\u3042e\u0301\t", bytes) + "\n" +    // fallback glyphs, marks, tabs
           "a short line\n";
  };
  testsupport::TempDir other;
  const QString shortPdf = QString::fromStdString((other.path() / "short.pdf").string());
  const ProcessResult whole =
      run(FOLIORA_PRINT_PATH,
          {QString::fromStdString(other.write("book.txt", bookOfLines(400))), "--pdf", shortPdf});
  ASSERT_EQ(whole.status, 0) << whole.err.toStdString();
  const ProcessResult started =
      run(FOLIORA_PRINT_PATH, {book(bookOfLines(1'000'000)), "--pdf", path("out.pdf")});
  ASSERT_EQ(started.status, 0) << started.err.toStdString();

  EXPECT_TRUE(started.err.startsWith(
      "foliora-print: 4 lines are wider than their column and are cut at its edge\n"))
      << started.err.toStdString();
  EXPECT_EQ(started.err, whole.err);
  EXPECT_TRUE(testsupport::readBytes(path("out.pdf").toStdString()) ==
              testsupport::readBytes(shortPdf.toStdString()))
      << "the PDFs differ";
  const QString read = run("pdftotext", {path("out.pdf"), "-"}).out;
  EXPECT_TRUE(read.contains(QString::fromUtf8("caf\u00c3\u00a9 x"))) << read.toStdString();
  EXPECT_TRUE(read.contains(QString::fromUtf8("caf\u00e9 x"))) << read.toStdString();
  EXPECT_TRUE(read.contains(QString::fromUtf8("\u2400\u2400\u2400"))) << read.toStdString();
}

TEST_F(BookletPdf, FallbackGlyphsAndTabsPassEveryReadersCheck) {
  // The star is in no Courier; a fallback font brings it. The tab reaches column 8.
  const std::vector<std::string> lines = {"plain words", "a star \xe2\x98\x85 here",
                                          "ab\tcolumn eight", "caf\xc3\xa9 e\xcc\x81"};
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  const ProcessResult result = run(FOLIORA_PRINT_PATH, {book(text), "--pdf", path("out.pdf")});
  ASSERT_EQ(result.status, 0) << result.err.toStdString();
  EXPECT_EQ(result.err, "");

  const ProcessResult check = run("qpdf", {"--check", path("out.pdf")});
  EXPECT_EQ(check.status, 0) << check.out.toStdString();

  // Both fonts embedded as subsets, each with its text map.
  const QStringList fonts = run("pdffonts", {path("out.pdf")}).out.split('\n').mid(2);
  QStringList rows;
  for (const QString& line : fonts) {
    if (!line.trimmed().isEmpty()) rows << line.simplified();
  }
  ASSERT_EQ(rows.size(), 2) << fonts.join("\n").toStdString();
  for (const QString& row : rows) {
    EXPECT_TRUE(row.contains(QRegularExpression(R"(^[A-Z]{6}\+\S+ .* yes yes yes \d+ 0$)")))
        << row.toStdString();
  }

  const QString read = run("pdftotext", {"-layout", path("out.pdf"), "-"}).out.simplified();
  for (const char* line :
       {"plain words", "a star \xe2\x98\x85 here", "ab column eight", "caf\xc3\xa9 \xc3\xa9"}) {
    EXPECT_TRUE(read.contains(QString::fromUtf8(line))) << line << " in " << read.toStdString();
  }

  // Eight columns of 0.6 em at 8.25 points from "ab" to "column".
  QMap<QString, Word> byText;
  for (const Word& word : readPdf(path("out.pdf")).on(1)) byText.insert(word.text, word);
  ASSERT_TRUE(byText.contains("ab") && byText.contains("column"));
  EXPECT_NEAR(byText["column"].x - byText["ab"].x, 8 * 0.6 * 8.25, 0.05);
}

TEST_F(BookletPdf, WhatWasTypedPrintsMarksOnTheirBaseControlsAndWindowsText) {
  using namespace std::string_literals;
  // The print font has no U+0301: the x and its accent come from one font that has both.
  // The second line is not UTF-8: Windows-1252 quotes and a dash. The third holds control
  // characters, C0, DEL and a C1 one. The last stacks far more marks on one letter than a
  // reader maps to one glyph.
  std::string text =
      "x\xcc\x81x\n\x93quoted\x94 \x96 dash\nbell\x07|nul\x00|del\x7f|c1\xc2\x85\na"s;
  for (int i = 0; i < 1000; ++i) text += "\xcc\x81";
  text += "\n";
  const ProcessResult result = run(FOLIORA_PRINT_PATH, {book(text), "--pdf", path("out.pdf")});
  ASSERT_EQ(result.status, 0) << result.err.toStdString();
  // Past a few marks to each letter the column can hold, the rest of a line is cut.
  EXPECT_EQ(result.err, "foliora-print: 1 line is wider than its column and is cut at its edge\n");

  QMap<QString, Word> byText;
  for (const Word& word : readPdf(path("out.pdf")).on(1)) byText.insert(word.text, word);
  const QString marked = QString::fromUtf8("x\xcc\x81");
  ASSERT_TRUE(byText.contains(marked) && byText.contains("x"))
      << byText.keys().join(' ').toStdString();
  // The accent's box lies over its own x, one column wide, not over the next x.
  constexpr double kColumn = 0.6 * 8.25;
  EXPECT_NEAR(byText[marked].right - byText[marked].x, kColumn, 0.1);
  EXPECT_LE(byText[marked].right, byText["x"].x + 0.01);
  EXPECT_NEAR(byText["x"].x - byText[marked].x, kColumn, 0.1);

  const ProcessResult reread = run("pdftotext", {"-layout", path("out.pdf"), "-"});
  EXPECT_EQ(reread.err, "");  // every glyph's text is one a reader takes
  const QString read = reread.out.simplified();
  for (const char* line :
       {"\u201cquoted\u201d \u2013 dash", "bell\u2407|nul\u2400|del\u2421|c1\ufffd"}) {
    EXPECT_TRUE(read.contains(QString::fromUtf8(line))) << line << " in " << read.toStdString();
  }
}

// Chinese, Japanese and Korean print from the recommended font; where no installed font
// has them, the count names the package that would print them.
TEST_F(BookletPdf, ChineseJapaneseAndKoreanPrintOrTheirPackageIsNamed) {
  const QString cjk = book("\xe6\x9b\xb8\xe7\xb1\x8d \xed\x95\x9c\xea\xb5\xad "
                           "\xe3\x81\xb2\xe3\x82\x89 \xe3\x82\xab\xe3\x82\xbf\n");
  const ProcessResult installed = run(FOLIORA_PRINT_PATH, {cjk, "--pdf", path("out.pdf")});
  ASSERT_EQ(installed.status, 0);
  EXPECT_EQ(installed.err, "");
  EXPECT_TRUE(run("pdftotext", {path("out.pdf"), "-"}).out.contains(QString::fromUtf8("書籍 한국")));

  // Fonts without any of those scripts: Liberation and FreeFont alone.
  QFile config(path("fonts.conf"));
  ASSERT_TRUE(config.open(QIODevice::WriteOnly));
  config.write(QStringLiteral(R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig><dir>/usr/share/fonts/truetype/liberation</dir>
<dir>/usr/share/fonts/truetype/freefont</dir><cachedir>%1</cachedir></fontconfig>
)").arg(path("font-cache")).toUtf8());
  config.close();
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("FONTCONFIG_FILE", path("fonts.conf"));
  process.setProcessEnvironment(environment);
  process.start(FOLIORA_PRINT_PATH, {cjk, "--pdf", path("out.pdf")});
  ASSERT_TRUE(process.waitForFinished(60000));
  EXPECT_EQ(process.exitCode(), 0);
  EXPECT_EQ(QString::fromUtf8(process.readAllStandardError()),
            "foliora-print: 8 characters are in no installed font and print as blanks; the "
            "package fonts-wqy-microhei prints the Chinese, Japanese and Korean ones\n");
}

TEST_F(BookletPdf, FontsChosenForTypefacesAreKeptUntilFontconfigsFilesOrSettingsChange) {
  // A fontconfig of its own, with one font, and a cache and user folders of their own. Each
  // folder fontconfig reads from is one of its own: a change of names in this test's folder,
  // such as a new PDF file, would count as a change of the configuration.
  for (const char* folder : {"fonts", "fontconfig", "config", "includes"}) {
    ASSERT_TRUE(QDir().mkpath(path(folder)));
  }
  ASSERT_TRUE(QFile::copy("/usr/share/fonts/truetype/liberation/LiberationMono-Bold.ttf",
                          path("fonts/mono.ttf")));
  const auto configure = [&](const QString& extra) {
    QFile config(path("fontconfig/fonts.conf"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
    config.write(QStringLiteral(R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig><dir>%1</dir><cachedir>%2</cachedir>
<include ignore_missing="yes">%3</include>%4</fontconfig>
)").arg(path("fonts"), path("font-cache"), path("includes/extra/more.conf"), extra).toUtf8());
  };
  // A change a moment before a run counts as made during it (file times lag the clock by a
  // tick), when the run keeps nothing; so each change comes a little before its run.
  const auto settle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(100)); };
  configure("");
  settle();
  const QStringList settings = {"FONTCONFIG_FILE=" + path("fontconfig/fonts.conf"),
                                "XDG_CACHE_HOME=" + path("cache"),
                                "XDG_CONFIG_HOME=" + path("config"),
                                // fontconfig says on standard output when it reads its files.
                                "FC_DEBUG=1024"};
  const QString text = book("A line of text\n");
  const auto readsFontconfig = [&](const QStringList& more = {}) {
    const ProcessResult result =
        testsupport::runProcess(FOLIORA_PRINT_PATH, {text, "--pdf", path("out.pdf")},
                                settings + more);
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    return result.out.contains("Loading config file");
  };

  EXPECT_TRUE(readsFontconfig());
  const std::string asked = testsupport::readBytes(path("out.pdf").toStdString());
  EXPECT_FALSE(readsFontconfig());
  EXPECT_EQ(testsupport::readBytes(path("out.pdf").toStdString()), asked);

  // After each change, the next run asks fontconfig again, and the run after it does not.
  const auto makeFile = [&](const char* name) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path(name)).path()));
    QFile file(path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n");
  };
  const struct {
    const char* change;
    std::function<void()> make;
    QStringList settings;
  } changes[] = {
      {"a font installed",
       [&] {
         ASSERT_TRUE(QFile::copy("/usr/share/fonts/truetype/freefont/FreeMonoBold.ttf",
                                 path("fonts/free.ttf")));
       },
       {}},
      {"the configuration changed", [&] { configure("<!-- changed -->"); }, {}},
      {"a missing included file made", [&] { makeFile("includes/extra/more.conf"); }, {}},
      {"a user's own configuration made", [&] { makeFile("config/fontconfig/fonts.conf"); }, {}},
      {"another language preferred", [] {}, {"FC_LANG=ja"}},
  };
  for (const auto& each : changes) {
    each.make();
    settle();
    EXPECT_TRUE(readsFontconfig(each.settings)) << each.change;
    EXPECT_FALSE(readsFontconfig(each.settings)) << each.change;
  }

  // A change made while a run is on, after its fontconfig read the configuration: the run
  // keeps nothing, for its choice may follow the configuration as it was. Reading standard
  // input, whose size is not known ahead, it has fontconfig read its files at once.
  const int watch = inotify_init1(IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, path("fontconfig/fonts.conf").toLocal8Bit().constData(),
                              IN_CLOSE_NOWRITE),
            0);
  QProcess running;
  running.setProcessEnvironment(
      testsupport::environmentWith(settings + QStringList{"FC_LANG=ja"}));
  running.start(FOLIORA_PRINT_PATH, {"-", "--pdf", path("out.pdf")});
  pollfd read = {watch, POLLIN, 0};
  ASSERT_EQ(poll(&read, 1, 60000), 1) << "fontconfig never read its configuration";
  ::close(watch);
  configure("<!-- changed while a run was on -->");
  running.write("A line of text\n");
  running.closeWriteChannel();
  ASSERT_TRUE(running.waitForFinished(60000));
  EXPECT_EQ(running.exitCode(), 0);
  settle();
  EXPECT_TRUE(readsFontconfig({"FC_LANG=ja"}));
  EXPECT_FALSE(readsFontconfig({"FC_LANG=ja"}));

  // A cache folder that others may write in is neither read nor written: the choices kept
  // for Japanese, which the run without it would have replaced, hold again once it is not.
  const std::string cache = path("cache/foliora").toStdString();
  ASSERT_EQ(::chmod(cache.c_str(), 0770), 0);
  EXPECT_TRUE(readsFontconfig({"FC_LANG=ja"}));
  EXPECT_TRUE(readsFontconfig());
  ASSERT_EQ(::chmod(cache.c_str(), 0700), 0);
  EXPECT_FALSE(readsFontconfig({"FC_LANG=ja"}));
}

TEST_F(BookletPdf, CharactersNoFontHasAreCountedAndLeftBlank) {
  const ProcessResult result =
      run(FOLIORA_PRINT_PATH,
          {book("x \xf4\x8f\xbf\xbd y\n\xf4\x8f\xbf\xbc\n"), "--pdf", path("out.pdf")});
  ASSERT_EQ(result.status, 0);
  EXPECT_EQ(result.err,
            "foliora-print: 2 characters are in no installed font and print as blanks\n");
  const QString read = run("pdftotext", {"-layout", path("out.pdf"), "-"}).out.simplified();
  EXPECT_TRUE(read.contains("Page 1")) << read.toStdString();
}

TEST_F(BookletPdf, UnwritableOutputIsReportedAndLeavesNoFile) {
  const QString into = path("no-such-folder/out.pdf");
  ProcessResult result = run(FOLIORA_PRINT_PATH, {book("a\n"), "--pdf", into});
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(result.err.startsWith("foliora-print: Cannot write \"" + into + "\": "));
  EXPECT_EQ(result.err.count('\n'), 1);
  EXPECT_FALSE(QFile::exists(into));

  result = run(FOLIORA_PRINT_PATH, {book("a\n"), "--pdf", path("")});
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(result.err.contains("Cannot write")) << result.err.toStdString();
}

TEST_F(BookletPdf, EarlierPdfIsReplacedAndOneWithAnotherNameIsWrittenInPlace) {
  const std::string old = "%PDF-1.4 an earlier run\n";
  const QString earlier = QString::fromStdString(dir.write("earlier.pdf", old));
  const QString empty = QString::fromStdString(dir.write("empty.pdf", ""));
  const QString linked = QString::fromStdString(dir.write("linked.pdf", old));
  const QString otherName = path("other-name.pdf");
  ASSERT_EQ(link(linked.toLocal8Bit().constData(), otherName.toLocal8Bit().constData()), 0);
  for (const QString& target : {earlier, empty, linked}) {
    EXPECT_EQ(run(FOLIORA_PRINT_PATH, {book("a\n"), "--pdf", target}).status, 0);
    EXPECT_EQ(readPdf(target).words.first().text, "Page") << target.toStdString();
  }
  EXPECT_EQ(QFileInfo(otherName).size(), QFileInfo(linked).size());
  EXPECT_TRUE(testsupport::readBytes(otherName.toStdString()).starts_with("%PDF-1.7"));
}

TEST_F(BookletPdf, ReadOnlyPdfOfAnotherUserIsRefusedEvenToRoot) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
  const std::string old = "%PDF-1.4 an earlier run\n";
  const QString target = QString::fromStdString(dir.write("theirs.pdf", old));
  const QByteArray local = target.toLocal8Bit();
  ASSERT_EQ(chown(local.constData(), 65534, 65534), 0);
  ASSERT_EQ(chmod(local.constData(), 0444), 0);
  const ProcessResult result = run(FOLIORA_PRINT_PATH, {book("a\n"), "--pdf", target});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "foliora-print: Cannot write \"" + target + "\": the file is read-only\n");
  struct stat after {};
  ASSERT_EQ(stat(local.constData(), &after), 0);
  EXPECT_EQ(after.st_uid, 65534u);
  EXPECT_EQ(after.st_mode & 07777, 0444u);
  EXPECT_EQ(testsupport::readBytes(target.toStdString()), old);
}

// A FIFO stands in for a device node: written into, never replaced by a file.
TEST_F(BookletPdf, FifoIsWrittenIntoAndOneWithoutAReaderIsRefusedAtOnce) {
  const QString fifo = path("fifo");
  ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0644), 0);
  ProcessResult result = run(FOLIORA_PRINT_PATH, {book("a\n"), "--pdf", fifo});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "foliora-print: Cannot write \"" + fifo +
                            "\": no program is reading from this FIFO (No such device or "
                            "address)\n");

  const int reader = open(fifo.toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  fcntl(reader, F_SETFL, fcntl(reader, F_GETFL) & ~O_NONBLOCK);
  std::string received;
  std::atomic<bool> finished = false;
  std::thread drain([&] {
    char chunk[4096];
    // With no writer (before it opens and after it closes) a read finds the end at once.
    for (ssize_t n; (n = read(reader, chunk, sizeof chunk)) >= 0;) {
      if (n > 0) received.append(chunk, static_cast<std::size_t>(n));
      if (n == 0 && finished) break;
      if (n == 0) usleep(10000);
    }
  });
  result = run(FOLIORA_PRINT_PATH, {book("a\n"), "--pdf", fifo});
  finished = true;
  drain.join();
  close(reader);
  EXPECT_EQ(result.status, 0) << result.err.toStdString();
  EXPECT_TRUE(received.starts_with("%PDF-1.7"));
  EXPECT_TRUE(received.ends_with("%%EOF\n"));
  EXPECT_TRUE(QFileInfo(fifo).exists() && !QFileInfo(fifo).isFile());
}

// Pages are read from the book as they print: a book that changes meanwhile would mix two
// texts, so the booklet is abandoned. A FIFO holds the run mid-document while the book grows.
TEST_F(BookletPdf, BookThatChangesWhilePrintedIsReportedAndAbandoned) {
  std::string text;
  for (int i = 0; i < 150000; ++i) text += "line " + std::to_string(i * 7919) + "\n";
  const QString bookPath = book(text);
  const QString fifo = path("fifo");
  ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0644), 0);
  const int reader = open(fifo.toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  fcntl(reader, F_SETFL, fcntl(reader, F_GETFL) & ~O_NONBLOCK);
  std::size_t received = 0;
  std::atomic<bool> finished = false;
  std::thread drain([&] {
    char chunk[4096];
    bool grown = false;
    for (ssize_t n; (n = read(reader, chunk, sizeof chunk)) >= 0;) {
      received += static_cast<std::size_t>(n);
      // The pipe holds far less than the booklet: the run waits here, mid-document.
      if (!grown && received >= 16384) {
        std::ofstream(bookPath.toStdString(), std::ios::app) << "one line more\n";
        grown = true;
      }
      if (n == 0 && finished) break;
      if (n == 0) usleep(10000);
    }
  });
  const ProcessResult result = run(FOLIORA_PRINT_PATH, {bookPath, "--pdf", fifo});
  finished = true;
  drain.join();
  close(reader);
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(
      result.err.endsWith("foliora-print: \"" + bookPath +
                          "\" changed while its booklet was made; the booklet was abandoned\n"))
      << result.err.toStdString();
}

TEST_F(BookletPdf, FileSizeLimitIsReportedAndTheEarlierPdfStays) {
  const std::string old = "%PDF-1.4 an earlier run\n";
  const QString target = QString::fromStdString(dir.write("out.pdf", old));
  const QString command = "ulimit -f 4 && exec \"$0\" \"$@\"";
  const ProcessResult result =
      run("sh", {"-c", command, FOLIORA_PRINT_PATH, book("a\n"), "--pdf", target});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "foliora-print: Cannot write \"" + target + "\": File too large\n");
  EXPECT_EQ(testsupport::readBytes(target.toStdString()), old);
  EXPECT_EQ(QDir(path("")).entryList(QDir::Files), QStringList({"book.txt", "out.pdf"}));
}

TEST_F(BookletPdf, FrontsAndBacksSplitTheSheetSides) {
  const QString text =
      book(testsupport::numberedLines(300, "line"));  // twelve pages, six sheet sides
  ASSERT_EQ(run(FOLIORA_PRINT_PATH, {text, "--pdf", path("f.pdf"), "--sides", "fronts"}).status, 0);
  ASSERT_EQ(run(FOLIORA_PRINT_PATH, {text, "--pdf", path("b.pdf"), "--sides", "backs", "--reverse"})
                .status,
            0);
  const PdfText fronts = readPdf(path("f.pdf"));
  const PdfText backs = readPdf(path("b.pdf"));
  EXPECT_EQ(headersOn(fronts, 1) + headersOn(fronts, 2) + headersOn(fronts, 3),
            QStringList({"12", "1", "10", "3", "8", "5"}));
  EXPECT_EQ(headersOn(backs, 1) + headersOn(backs, 2) + headersOn(backs, 3),
            QStringList({"6", "7", "4", "9", "2", "11"}));
}

// 3434 lines fill 101 pages of text: 104 pages, in signatures of 3 sheets (12 pages), the
// last of 8. Every PDF page must hold the sheet side of the next page of the print order,
// signature after signature, with its partner from the signature rule on the other side.
TEST_F(BookletPdf, SignaturesPrintAsBookletsOneAfterAnother) {
  const QString text = book(testsupport::numberedLines(3434, "line"));
  QList<int> twoSided;  // the page of each sheet side, front and back in turn
  for (int first = 1; first <= 104; first += 12) {
    const int pages = std::min(12, 104 - first + 1);
    for (int page = first; page < first + pages / 2; ++page) twoSided << page;
  }
  const auto sheetSideOf = [](int page) {
    const QString own = QString::number(page);
    const QString partner = QString::number(booklet::partnerPage(page, 104, 3));
    return page % 2 ? QStringList({partner, own}) : QStringList({own, partner});
  };

  struct Pass {
    QStringList options;
    int parity;  // 1 for fronts, 0 for backs, -1 for both
    bool reversed;
  };
  for (const Pass& pass :
       {Pass{{}, -1, false}, Pass{{"--reverse"}, -1, true}, Pass{{"--sides", "fronts"}, 1, false},
        Pass{{"--sides", "fronts", "--reverse"}, 1, true}, Pass{{"--sides", "backs"}, 0, false},
        Pass{{"--sides", "backs", "--reverse"}, 0, true}}) {
    SCOPED_TRACE(pass.options.join(' ').toStdString());
    const ProcessResult result = run(
        FOLIORA_PRINT_PATH,
        QStringList{text, "--pdf", path("out.pdf"), "--sheets-per-signature", "3"} + pass.options);
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_EQ(result.err, "");
    QList<QStringList> expected;
    for (int page : twoSided) {
      if (pass.parity < 0 || page % 2 == pass.parity) expected << sheetSideOf(page);
    }
    if (pass.reversed) std::reverse(expected.begin(), expected.end());
    const PdfText pdf = readPdf(path("out.pdf"));
    QList<QStringList> printed;
    for (int page = 1; !headersOn(pdf, page).isEmpty(); ++page) printed << headersOn(pdf, page);
    EXPECT_EQ(printed, expected);
  }
  // The order in figures: signature 2 begins on the seventh sheet side, the short last
  // signature's inner sheet side closes the book.
  const QList<QStringList> checks = {sheetSideOf(twoSided[0]), sheetSideOf(twoSided[6]),
                                     sheetSideOf(twoSided.last())};
  EXPECT_EQ(checks, QList<QStringList>({{"12", "1"}, {"24", "13"}, {"100", "101"}}));
}

TEST_F(BookletPdf, ThickBookletIsSaidToNotFoldFlatAndPrintsAsAsked) {
  // 104 pages make one booklet of 26 sheets.
  const QString text = book(testsupport::numberedLines(3434, "line"));
  const auto advice = [](int sheets) {
    return "foliora-print: a booklet of " + QString::number(sheets) +
           " sheets will not fold flat; --sheets-per-signature 5 makes booklets of 5 sheets\n";
  };
  struct Case {
    QStringList options;
    QString err;
    QStringList firstSheetSide;
  };
  for (const Case& c : {Case{{}, advice(26), {"104", "1"}},
                        Case{{"--sheets-per-signature", "0"}, advice(26), {"104", "1"}},
                        Case{{"--sheets-per-signature", "30"}, advice(26), {"104", "1"}},
                        Case{{"--sheets-per-signature", "21"}, advice(21), {"84", "1"}},
                        Case{{"--sheets-per-signature", "20"}, "", {"80", "1"}},
                        Case{{"--sheets-per-signature", "5"}, "", {"20", "1"}}}) {
    SCOPED_TRACE(c.options.join(' ').toStdString());
    const ProcessResult result =
        run(FOLIORA_PRINT_PATH, QStringList{text, "--pdf", path("out.pdf")} + c.options);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, c.err);
    const PdfText pdf = readPdf(path("out.pdf"));
    EXPECT_EQ(headersOn(pdf, 1), c.firstSheetSide);
    EXPECT_EQ(headersOn(pdf, 52).size(), 2);
    EXPECT_TRUE(headersOn(pdf, 53).isEmpty());
  }
}

// Standard output by each of its names, a pipe in every case; the book from standard input.
TEST_F(BookletPdf, PdfGoesIntoAPipeAndTheBookComesFromOne) {
  const QString text = book("piped text\n");
  const QString out = path("piped.pdf");
  for (const QString& name : {QString("-"), QString("/dev/stdout"), QString("/dev/fd/1")}) {
    SCOPED_TRACE(name.toStdString());
    const ProcessResult result =
        run("bash", {"-c", "set -o pipefail; \"$0\" \"$1\" --pdf \"$2\" | cat >\"$3\"",
                     FOLIORA_PRINT_PATH, text, name, out});
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(readPdf(out).words.value(0).text, "Page");
  }
  // No temporary folder is needed for standard input other than the system's own.
  const ProcessResult fromInput =
      run("bash", {"-c", "TMPDIR=/nonexistent exec \"$0\" - --pdf \"$2\" <\"$1\"",
                   FOLIORA_PRINT_PATH, text, out});
  EXPECT_EQ(fromInput.status, 0) << fromInput.err.toStdString();
  EXPECT_TRUE(run("pdftotext", {out, "-"}).out.contains("piped text"));
  EXPECT_EQ(QDir(path("")).entryList(QDir::Files), QStringList({"book.txt", "piped.pdf"}));

  // On a terminal (script gives the run one) a PDF would only garble the screen.
  const ProcessResult onTerminal =
      run("script", {"-qec", QString(FOLIORA_PRINT_PATH) + " '" + text + "' --pdf -", "/dev/null"});
  EXPECT_EQ(onTerminal.status, 1);
  EXPECT_EQ(onTerminal.out.trimmed(),
            "foliora-print: Cannot write standard output: it is a terminal");
}

TEST_F(BookletPdf, NewPdfWithTheLongestNameTheFolderTakesIsWritten) {
  const QString longest = path("") + QString(251, 'n') + ".pdf";
  const ProcessResult result = run(FOLIORA_PRINT_PATH, {book("a\n"), "--pdf", longest});
  EXPECT_EQ(result.status, 0) << result.err.toStdString();
  EXPECT_EQ(readPdf(longest).words.value(0).text, "Page");
}

struct StopCase {
  const char* name;
  int signal;
  bool ignoredAtStart;  // as nohup leaves SIGHUP
};

void PrintTo(const StopCase& row, std::ostream* out) { *out << row.name; }

class StoppedPdf : public BookletPdf, public testing::WithParamInterface<StopCase> {};

// Reads the FIFO until its writer closes it, for two minutes at most.
std::string drain(int reader) {
  std::string received;
  char chunk[1 << 16];
  for (int idle = 0; idle < 1200;) {
    pollfd ready{reader, POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0) {
      ++idle;
      continue;
    }
    const ssize_t n = read(reader, chunk, sizeof chunk);
    if (n <= 0) break;
    received.append(chunk, static_cast<std::size_t>(n));
  }
  return received;
}

// Waits for a child for two minutes at most; kills it past that. Returns its raw status.
std::optional<int> waitGuarded(pid_t child) {
  for (int tries = 0; tries < 1200; ++tries) {
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) return status;
    usleep(100000);
  }
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  return std::nullopt;
}

TEST_P(StoppedPdf, WhileItsReaderHasStoppedReading) {
  const std::string fifo = (dir.path() / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const std::string text = book(testsupport::numberedLines(20000)).toStdString();
  const pid_t child = fork();
  if (child == 0) {
    if (GetParam().ignoredAtStart) signal(GetParam().signal, SIG_IGN);
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDERR_FILENO);
    execl(FOLIORA_PRINT_PATH, FOLIORA_PRINT_PATH, text.c_str(), "--pdf", fifo.c_str(), nullptr);
    _exit(127);
  }
  // Once the pipe is full, the run waits in a write for a reader that does not read.
  const int capacity = fcntl(reader, F_GETPIPE_SZ);
  int held = 0;
  for (int tries = 0; tries < 1200 && held < capacity; ++tries) {
    usleep(50000);
    ioctl(reader, FIONREAD, &held);
  }
  EXPECT_EQ(held, capacity) << "the run never filled the pipe";
  kill(child, GetParam().signal);

  const std::string received = GetParam().ignoredAtStart ? drain(reader) : "";
  const std::optional<int> status = waitGuarded(child);
  close(reader);
  ASSERT_TRUE(status) << "still running two minutes after the signal";
  if (GetParam().ignoredAtStart) {
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
    EXPECT_TRUE(received.starts_with("%PDF-1.7"));
    EXPECT_TRUE(received.ends_with("%%EOF\n"));
  } else {
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == GetParam().signal) << *status;
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, StoppedPdf,
                         testing::Values(StopCase{"terminate", SIGTERM, false},
                                         StopCase{"interrupt", SIGINT, false},
                                         StopCase{"hang_up", SIGHUP, false},
                                         StopCase{"hang_up_ignored_as_by_nohup", SIGHUP, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
