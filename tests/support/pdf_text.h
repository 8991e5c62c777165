#pragma once

#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <iterator>

#include "tests/support/process.h"

namespace testsupport {

// One word of `pdftotext -bbox`, in points from the page's top-left corner.
struct Word {
  int page;
  double x, y;
  QString text;
  double right = 0;
};

struct PdfText {
  double pageWidth = 0, pageHeight = 0;
  QList<Word> words;

  QList<Word> on(int page) const {
    QList<Word> found;
    for (const Word& word : words) {
      if (word.page == page) found << word;
    }
    return found;
  }
};

inline PdfText readPdf(const QString& path) {
  PdfText pdf;
  const QString html = runProcess("pdftotext", {"-bbox", path, "-"}).out;
  static const QRegularExpression pageTag(R"re(<page width="([\d.]+)" height="([\d.]+)">)re");
  static const QRegularExpression wordTag(
      R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)</word>)re");
  int page = 0;
  for (const QString& line : html.split('\n')) {
    if (const auto match = pageTag.match(line); match.hasMatch()) {
      ++page;
      pdf.pageWidth = match.captured(1).toDouble();
      pdf.pageHeight = match.captured(2).toDouble();
    } else if (const auto word = wordTag.match(line); word.hasMatch()) {
      pdf.words << Word{page, word.captured(1).toDouble(), word.captured(2).toDouble(),
                        word.captured(4), word.captured(3).toDouble()};
    }
  }
  return pdf;
}

// The page numbers of the "Page  N" headers on one PDF page, left column first.
inline QStringList headersOn(const PdfText& pdf, int page) {
  const QList<Word> words = pdf.on(page);
  QMap<double, QString> headers;  // by x
  for (const Word& page : words) {
    if (page.text != "Page") continue;
    const Word* number = nullptr;
    for (const Word& word : words) {
      if (std::abs(word.y - page.y) < 1 && word.x > page.x && (!number || word.x < number->x)) {
        number = &word;
      }
    }
    if (number) headers.insert(page.x, number->text);
  }
  return headers.values();
}

// How many pages the PDF has words on.
inline int pagesWithWords(const PdfText& pdf) {
  int last = 0;
  for (const Word& word : pdf.words) last = std::max(last, word.page);
  return last;
}

// The words of one page in the order the document draws them, joined by spaces.
inline QString textOn(const PdfText& pdf, int page) {
  QStringList texts;
  for (const Word& word : pdf.on(page)) texts << word.text;
  return texts.join(' ');
}

// Which edge of a page, as it is shown, its sheet-side headers ("Page N") stand along: 'u'
// the top, as on an upright page, 't' the bottom, as on a page turned upside down, 'l' or
// 'r' the left or right edge of a page turned a quarter onto portrait paper; '?' for none.
inline char headerEdgeOn(const PdfText& pdf, int page) {
  double x = 0, y = 0;
  int count = 0;
  for (const Word& word : pdf.on(page)) {
    if (word.text != "Page") continue;
    x += word.x / pdf.pageWidth;
    y += word.y / pdf.pageHeight;
    ++count;
  }
  if (count == 0) return '?';
  x /= count;
  y /= count;
  const double distances[] = {y, 1 - y, x, 1 - x};
  const char edges[] = {'u', 't', 'l', 'r'};
  return edges[std::min_element(std::begin(distances), std::end(distances)) - distances];
}

// For each page of a PDF, the edge its headers stand along (see headerEdgeOn).
inline QString headerEdges(const QString& path) {
  const PdfText pdf = readPdf(path);
  QString edges;
  for (int page = 1; page <= pagesWithWords(pdf); ++page) edges += headerEdgeOn(pdf, page);
  return edges;
}

}  // namespace testsupport
