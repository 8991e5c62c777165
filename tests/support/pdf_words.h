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

// The words of one page of a PDF as `pdftotext -bbox` reads them: in points from the top-left
// corner of the page as it is shown, so a page turned 180° has its top words at the bottom.
struct PdfPage {
  double width = 0, height = 0;
  struct Word {
    double x, y;  // the word's top-left corner
    QString text;
  };
  QList<Word> words;

  // Which edge of the page as shown its sheet-side headers ("Page N") stand along: 'u' the
  // top, as on an upright page, 't' the bottom, as on a page turned upside down, 'l' or 'r'
  // the left or right edge of a page turned a quarter onto portrait paper; '?' for none.
  char headerEdge() const {
    double x = 0, y = 0;
    int count = 0;
    for (const Word& word : words) {
      if (word.text != "Page") continue;
      x += word.x / width;
      y += word.y / height;
      ++count;
    }
    if (count == 0) return '?';
    x /= count;
    y /= count;
    const double distances[] = {y, 1 - y, x, 1 - x};
    const char edges[] = {'u', 't', 'l', 'r'};
    return edges[std::min_element(std::begin(distances), std::end(distances)) - distances];
  }

  // The numbers of the page's headers ("Page N"), left to right as the page is shown: "2 15".
  QString headers() const {
    QMap<double, QString> byX;
    for (const Word& header : words) {
      if (header.text != "Page") continue;
      const Word* number = nullptr;
      for (const Word& word : words) {
        if (std::abs(word.y - header.y) < 1 && word.x > header.x &&
            (!number || word.x < number->x)) {
          number = &word;
        }
      }
      if (number) byX.insert(header.x, number->text);
    }
    return QStringList(byX.values()).join(' ');
  }

  // The page's words in the order the document draws them, joined by spaces.
  QString text() const {
    QStringList texts;
    for (const Word& word : words) texts << word.text;
    return texts.join(' ');
  }
};

inline QList<PdfPage> readPdfPages(const QString& path) {
  const QString html = runProcess("pdftotext", {"-bbox", path, "-"}).out;
  static const QRegularExpression pageTag(R"re(<page width="([\d.]+)" height="([\d.]+)">)re");
  static const QRegularExpression wordTag(
      R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="[\d.]+" yMax="[\d.]+">([^<]*)</word>)re");
  QList<PdfPage> pages;
  for (const QString& line : html.split('\n')) {
    if (const auto page = pageTag.match(line); page.hasMatch()) {
      pages.append({page.captured(1).toDouble(), page.captured(2).toDouble(), {}});
    } else if (const auto word = wordTag.match(line); word.hasMatch() && !pages.isEmpty()) {
      pages.last().words.append(
          {word.captured(1).toDouble(), word.captured(2).toDouble(), word.captured(3)});
    }
  }
  return pages;
}

// For each page of a PDF, the edge its headers stand along (see PdfPage::headerEdge).
inline QString headerEdges(const QString& path) {
  QString edges;
  for (const PdfPage& page : readPdfPages(path)) edges += page.headerEdge();
  return edges;
}

}  // namespace testsupport
