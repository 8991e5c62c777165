#pragma once

#include <poppler-qt6.h>

#include <QString>
#include <vector>

namespace testsupport {

// One character of a PDF as Poppler reads it, with the box its glyph takes, in points from
// the page's top-left corner.
struct PlacedCharacter {
  int page;  // from 1
  char16_t character;
  double left, right, top;
};

// Returns every character Poppler reads from a PDF, page after page; spaces between words
// are not among them.
inline std::vector<PlacedCharacter> charactersOf(const QString& path) {
  std::vector<PlacedCharacter> found;
  const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
  if (!document) return found;
  for (int p = 0; p < document->numPages(); ++p) {
    const std::unique_ptr<Poppler::Page> page = document->page(p);
    for (const std::unique_ptr<Poppler::TextBox>& word : page->textList()) {
      const QString text = word->text();
      for (qsizetype i = 0; i < text.size(); ++i) {
        const QRectF box = word->charBoundingBox(int(i));
        found.push_back({p + 1, text[i].unicode(), box.left(), box.right(), box.top()});
      }
    }
  }
  return found;
}

}  // namespace testsupport
