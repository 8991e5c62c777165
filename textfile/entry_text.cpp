#include "textfile/entry_text.h"

#include <QByteArrayView>
#include <algorithm>
#include <array>
#include <utility>

namespace textfile {
namespace {

// The characters a text box cannot hold as themselves, each with its stand-in. The text box
// turns the paragraph separator and the two frame marks U+FDD0 and U+FDD1 into breaks of its
// own as soon as they are put in, and shows a line separator as a break inside the line.
// The stand-ins are rare visible symbols of one UTF-16 unit each, like the characters they
// replace, so that a shown line and its text line up character by character.
constexpr std::array<std::pair<char16_t, char16_t>, 4> kStandIns = {{
    {u'\u2028', u'\u21b5'},  // line separator: ↵
    {u'\u2029', u'\u204b'},  // paragraph separator: ⁋
    {u'\ufdd0', u'\u2b1a'},  // frame start: ⬚
    {u'\ufdd1', u'\u2327'},  // frame end: ⌧
}};

}  // namespace

QString withStandIns(QString text) {
  for (const auto& [character, standIn] : kStandIns) text.replace(QChar(character), QChar(standIn));
  return text;
}

QString withoutStandIns(QString text) {
  for (const auto& [character, standIn] : kStandIns) text.replace(QChar(standIn), QChar(character));
  return text;
}

TextEncoding detectEncoding(std::string_view bytes) {
  return QByteArrayView(bytes.data(), qsizetype(bytes.size())).isValidUtf8() ? TextEncoding::Utf8
                                                                             : TextEncoding::Latin1;
}

QString decodeText(std::string_view bytes, TextEncoding encoding) {
  const QByteArrayView view(bytes.data(), qsizetype(bytes.size()));
  return encoding == TextEncoding::Utf8 ? QString::fromUtf8(view) : QString::fromLatin1(view);
}

QString decodeText(std::string_view bytes) {
  // Plain ASCII reads the same either way and is by far the most common entry.
  bool ascii = true;
  for (const char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  }
  if (ascii) return QString::fromLatin1(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
  return decodeText(bytes, detectEncoding(bytes));
}

QString entryDisplayText(std::string_view bytes) {
  // Every character takes one to four bytes, so the bytes past four times the limit are
  // never shown; the encoding is still told from the whole entry, as decodeText tells it.
  constexpr std::size_t kMostBytesShown = 4 * kShownEntryCharacters;
  if (bytes.size() <= kShownEntryCharacters) return expandTabs(withStandIns(decodeText(bytes)));
  const TextEncoding encoding = detectEncoding(bytes);
  std::size_t end = std::min(bytes.size(), kMostBytesShown);
  if (encoding == TextEncoding::Latin1) {
    end = std::min<std::size_t>(end, kShownEntryCharacters);
  } else {
    // Counts characters by their first bytes; continuation bytes look like 10xxxxxx.
    std::size_t characters = 0;
    for (std::size_t i = 0; i < end; ++i) {
      if ((static_cast<unsigned char>(bytes[i]) & 0xc0) != 0x80 &&
          ++characters > kShownEntryCharacters) {
        end = i;
        break;
      }
    }
  }
  QString shown = expandTabs(withStandIns(decodeText(bytes.substr(0, end), encoding)));
  if (end < bytes.size()) shown += QChar(0x2026);
  return shown;
}

QByteArray encodeText(const QString& text, TextEncoding encoding) {
  return encoding == TextEncoding::Utf8 ? text.toUtf8() : text.toLatin1();
}

QString expandTabs(const QString& text) {
  const qsizetype firstTab = text.indexOf(QLatin1Char('\t'));
  if (firstTab < 0) return text;
  QString expanded;
  expanded.reserve(text.size() + kTabColumns * 2);
  qsizetype column = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == QLatin1Char('\t')) {
      const qsizetype spaces = kTabColumns - column % kTabColumns;
      expanded.append(QString(spaces, QLatin1Char(' ')));
      column += spaces;
      continue;
    }
    expanded.append(c);
    // The second half of a surrogate pair and a combining mark take no column of their own.
    if (c.isLowSurrogate()) continue;
    if (c.unicode() >= 0x300 &&
        (c.category() == QChar::Mark_NonSpacing || c.category() == QChar::Mark_Enclosing)) {
      continue;
    }
    ++column;
  }
  return expanded;
}

}  // namespace textfile
