#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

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

  // Whether the page's sheet-side headers ("Page N") stand in its top half, as on an upright
  // page; false when there is none.
  bool headersOnTop() const {
    bool any = false;
    for (const Word& word : words) {
      if (word.text != "Page") continue;
      if (word.y > height / 2) return false;
      any = true;
    }
    return any;
  }

  // Whether the page's headers stand in its bottom half, as on a page turned upside down.
  bool headersAtBottom() const {
    bool any = false;
    for (const Word& word : words) {
      if (word.text != "Page") continue;
      if (word.y < height / 2) return false;
      any = true;
    }
    return any;
  }

  // The page's words in reading order, joined by spaces.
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

}  // namespace testsupport
