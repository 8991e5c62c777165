#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QString>

#include "tests/support/temp_dir.h"

namespace {

const std::string kMark = "\u21aa";

std::string withoutSpaces(const std::string& text) {
  std::string kept;
  for (const char c : text) {
    if (c != ' ' && c != '\t' && c != '\f') kept += c;
  }
  return kept;
}

// Print composes a letter and its marks where Unicode has one character for them.
std::string composed(const std::string& text) {
  return QString::fromStdString(text).normalized(QString::NormalizationForm_C).toStdString();
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class Wrap : public testing::Test {
 protected:
  // Runs a command in the test folder; returns its standard output, and its standard error
  // in err.
  std::string run(const std::string& command, std::string* err = nullptr, int* status = nullptr) {
    const std::string full =
        "cd '" + dir_.path().string() + "' && " + command + " >out.txt 2>err.txt";
    const int raw = std::system(full.c_str());
    if (status) *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    if (err) *err = read("err.txt");
    return read("out.txt");
  }

  std::string read(const std::string& name) {
    std::ifstream in(dir_.path() / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // The text rows of each page of a PDF by page number, read column by column from each
  // sheet side: a column is half the A4 landscape page.
  std::map<int, std::vector<std::string>> pdfPages(const std::string& pdf, int sheetSides) {
    std::map<int, std::vector<std::string>> pages;
    for (int side = 1; side <= sheetSides; ++side) {
      for (const char* x : {"0", "421"}) {
        const std::string s = std::to_string(side);
        auto rows = linesOf(run("pdftotext -raw -f " + s + " -l " + s + " -x " + x +
                                " -y 0 -W 421 -H 595 " + pdf + " -"));
        if (rows.empty() || rows.front().rfind("Page", 0) != 0) continue;
        const int page = std::stoi(rows.front().substr(4));
        rows.erase(rows.begin());
        std::vector<std::string> text;
        for (const std::string& row : rows) {
          if (!withoutSpaces(row).empty()) text.push_back(row);
        }
        pages[page] = text;
      }
    }
    return pages;
  }

  testsupport::TempDir dir_;
};

// Every kind of line that wraps, printed: nothing is cut, and the rows of each line, their
// marks taken off and joined, give back its characters in order as the program reads them
// (composed, control pictures, Windows-1252); --list shows the rows the PDF prints.
TEST_F(Wrap, EveryCharacterOfEveryLinePrintsOnTheRowsOfItsLine) {
  // How many x fill a row, found as the program lays them out.
  dir_.write("xs.txt", std::string(500, 'x') + "\n");
  const auto xs = linesOf(run(FOLIORA_PRINT_PATH " xs.txt --list --wrap"));
  ASSERT_GT(xs.size(), 3u);
  const std::size_t fill = xs[2].size();
  ASSERT_GT(fill, 40u);

  std::string prose;
  for (int word = 0; prose.size() < 1000; ++word) prose += "word" + std::to_string(word) + " ";
  prose.resize(1000);
  std::string marks, marksPrinted, cjk, tabs, tabsPrinted, controls, controlsPrinted, western,
      westernPrinted;
  for (int i = 0; i < 40; ++i) {
    marks += "e\u0301o\u0308x\u0323\u0307";
    marksPrinted += "\u00e9\u00f6\u1e8b\u0323";
    cjk += "\u4e2d\u6587\u884c";
    tabs += "a\tbb\tccc\t";
    tabsPrinted += "abbccc";
    controls += "ctrl\x01 del\x7f ";
    controlsPrinted += "ctrl\u2401del\u2421";
    western += "caf\xe9 \x93quoted\x94 ";
    westernPrinted += "caf\u00e9\u201cquoted\u201d";
  }
  const struct {
    std::string bytes;
    std::string printed;  // without spaces
    std::size_t rows;     // 0: more than one, however many
  } lines[] = {
      {"Wrapped", "Wrapped", 1},
      {prose, withoutSpaces(prose), 0},
      {marks, marksPrinted, 0},
      {cjk, cjk, 0},
      {tabs, tabsPrinted, 0},
      {controls, controlsPrinted, 0},
      {western, westernPrinted, 0},
      {std::string(fill, 'x'), std::string(fill, 'x'), 1},
      {std::string(fill + 1, 'x'), std::string(fill + 1, 'x'), 2},
  };
  std::string book;
  for (const auto& line : lines) book += line.bytes + "\n";
  dir_.write("book.txt", book);

  std::string err;
  int status = -1;
  run(FOLIORA_PRINT_PATH " book.txt --pdf book.pdf --wrap", &err, &status);
  ASSERT_EQ(status, 0) << err;
  EXPECT_EQ(err, "") << "no line is cut, and every character has a font";
  const auto listed = linesOf(run(FOLIORA_PRINT_PATH " book.txt --list --wrap"));
  const long long pageCount = (long long)(listed.size() + 1) / 36;
  ASSERT_EQ(pageCount % 4, 0);
  const auto printed = pdfPages("book.pdf", int(pageCount / 2));
  ASSERT_EQ((long long)printed.size(), pageCount);

  std::vector<std::string> joined;
  std::vector<std::size_t> rowsOfLine;
  for (const auto& [page, rows] : printed) {
    std::vector<std::string> listedRows;
    for (int row = 2; row < 36 && (page - 1) * 36 + row < (long long)listed.size(); ++row) {
      const std::string& entry = listed[std::size_t((page - 1) * 36 + row)];
      if (!withoutSpaces(entry).empty()) listedRows.push_back(composed(withoutSpaces(entry)));
    }
    std::vector<std::string> pdfRows;
    for (const std::string& row : rows) pdfRows.push_back(withoutSpaces(row));
    EXPECT_EQ(pdfRows, listedRows) << "page " << page;
    for (const std::string& row : pdfRows) {
      if (row.rfind(kMark, 0) == 0 && !joined.empty()) {
        joined.back() += row.substr(kMark.size());
        ++rowsOfLine.back();
      } else {
        joined.push_back(row);
        rowsOfLine.push_back(1);
      }
    }
  }
  ASSERT_EQ(joined.size(), std::size(lines));
  for (std::size_t i = 0; i < joined.size(); ++i) {
    EXPECT_EQ(joined[i], lines[i].printed) << "line " << i + 1;
    if (lines[i].rows) {
      EXPECT_EQ(rowsOfLine[i], lines[i].rows) << "line " << i + 1;
    } else {
      EXPECT_GT(rowsOfLine[i], 1u) << "line " << i + 1;
    }
  }

  // The same book without --wrap cuts its long lines, as before.
  run(FOLIORA_PRINT_PATH " book.txt --pdf cut.pdf", &err, &status);
  EXPECT_NE(err.find("lines are wider than their column"), std::string::npos) << err;
}

TEST_F(Wrap, GoesWithABookAndMeasuresOnThePaperGiven) {
  dir_.write("book.txt", std::string(500, 'x') + "\n");
  std::string err;
  int status = -1;
  run(FOLIORA_PRINT_PATH " --test-sheet --pdf t.pdf --wrap", &err, &status);
  EXPECT_EQ(status, 2);
  EXPECT_NE(err.find("--wrap goes with a book, not --test-sheet"), std::string::npos) << err;
  const auto a4 = linesOf(run(FOLIORA_PRINT_PATH " book.txt --list --wrap"));
  const auto a3 = linesOf(run(FOLIORA_PRINT_PATH " book.txt --list --wrap --paper A3"));
  ASSERT_GT(a4.size(), 3u);
  ASSERT_GT(a3.size(), 3u);
  EXPECT_GT(a3[2].size(), a4[2].size()) << "a wider page holds more of a row";
  const auto gutter = linesOf(run(FOLIORA_PRINT_PATH " book.txt --list --wrap --gutter 10"));
  ASSERT_GT(gutter.size(), 3u);
  EXPECT_LT(gutter[2].size(), a4[2].size()) << "a gutter leaves a row less room";
  run(FOLIORA_PRINT_PATH " book.txt --list --paper A3", &err, &status);
  EXPECT_EQ(status, 2) << "--paper goes with --list only to measure wrapped rows";
}

// Rows are measured in the font they print in: without it no row would be wrapped, and the
// book would be listed as it is, as if wrapped.
TEST_F(Wrap, NeedsTheFontItMeasuresIn) {
  dir_.write("book.txt", std::string(500, 'x') + "\n");
  // Neither fontconfig nor the choice kept from an earlier run finds a font.
  const std::string noFonts = "FONTCONFIG_FILE=/nonexistent XDG_CACHE_HOME=\"$PWD/cache\" ";
  for (const char* mode : {"--list", "--page 1", "--pdf out.pdf"}) {
    SCOPED_TRACE(mode);
    std::string err;
    int status = -1;
    const std::string out =
        run(noFonts + FOLIORA_PRINT_PATH " book.txt --wrap " + mode, &err, &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "foliora-print: no installed font can print \"Courier New\"\n");
  }
}

}  // namespace
