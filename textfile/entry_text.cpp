#include "textfile/entry_text.h"

#include <QByteArrayView>
#include <algorithm>
#include <array>
#include <utility>

#include "booklet/utf8_check.h"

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

// The characters of the bytes 0x80 to 0x9F in Windows-1252; the five bytes it leaves
// undefined read as in Latin-1.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20ac, 0x0081, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02c6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008d, 0x017d, 0x008f,  // 0x88
    0x0090, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0x009d, 0x017e, 0x0178,  // 0x98
};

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
  // The same check as printing makes of a line too long to hold, as it streams past.
  return booklet::isUtf8(bytes) ? TextEncoding::Utf8 : TextEncoding::Windows1252;
}

QString decodeText(std::string_view bytes, TextEncoding encoding) {
  const QByteArrayView view(bytes.data(), qsizetype(bytes.size()));
  if (encoding == TextEncoding::Utf8) return QString::fromUtf8(view);
  QString text = QString::fromLatin1(view);
  for (QChar& c : text) {
    if (c.unicode() >= 0x80 && c.unicode() < 0xa0) c = QChar(kWindows1252High[c.unicode() - 0x80]);
  }
  return text;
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
  const QByteArrayView view(bytes.data(), qsizetype(bytes.size()));
  if (ascii) return QString::fromLatin1(view);
  // UTF-8 decoding turns every byte that is not UTF-8 into U+FFFD: text without one was
  // UTF-8 throughout, and only text with one needs the bytes checked again.
  QString text = QString::fromUtf8(view);
  if (!text.contains(QChar::ReplacementCharacter) || detectEncoding(bytes) == TextEncoding::Utf8) {
    return text;
  }
  return decodeText(bytes, TextEncoding::Windows1252);
}

bool decodePlainUtf8(std::string_view bytes, std::u16string& units) {
  units.clear();
  return appendPlainUtf8(bytes, units);
}

bool appendPlainUtf8(std::string_view bytes, std::u16string& units) {
  // Qt's decoding drops a byte order mark at the start, which the general way then never sees.
  if (bytes.starts_with(kByteOrderMark)) return false;
  const std::size_t before = units.size();
  units.resize(before + bytes.size());  // never more units than bytes
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = in + bytes.size();
  char16_t* out = units.data() + before;
  while (in < end) {
    if (!nextPlainUtf8(in, end, *out++)) {
      units.resize(before);
      return false;
    }
  }
  units.resize(std::size_t(out - units.data()));
  return true;
}

QString withControlPictures(QString text) {
  const auto isControl = [](QChar c) {
    return (c.unicode() < 0x20 && c != QLatin1Char('\t')) ||
           (c.unicode() >= 0x7f && c.unicode() < 0xa0);
  };
  // Most lines hold none: they are handed back as they are, without a copy.
  if (std::none_of(text.cbegin(), text.cend(), isControl)) return text;
  for (QChar& c : text) {
    const char16_t code = c.unicode();
    if (code == u'\t') continue;
    if (code < 0x20) {
      c = QChar(char16_t(0x2400 + code));
    } else if (code == 0x7f) {
      c = QChar(0x2421);
    } else if (code >= 0x80 && code < 0xa0) {
      c = QChar(0xfffd);
    }
  }
  return text;
}

QString entryDisplayText(std::string_view bytes) {
  // Every character takes one to four bytes, so the bytes past four times the limit are
  // never shown; the encoding is still told from the whole entry, as decodeText tells it.
  constexpr std::size_t kMostBytesShown = 4 * kShownEntryCharacters;
  if (bytes.size() <= kShownEntryCharacters) {
    return expandTabs(withControlPictures(withStandIns(decodeText(bytes))));
  }
  const TextEncoding encoding = detectEncoding(bytes);
  std::size_t end = std::min(bytes.size(), kMostBytesShown);
  if (encoding == TextEncoding::Windows1252) {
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
  QString shown =
      expandTabs(withControlPictures(withStandIns(decodeText(bytes.substr(0, end), encoding))));
  if (end < bytes.size()) shown += QChar(0x2026);
  return shown;
}

std::optional<QByteArray> encodeText(const QString& text, TextEncoding encoding, char32_t* beyond) {
  const auto refuse = [beyond](char32_t c) -> std::optional<QByteArray> {
    if (beyond) *beyond = c;
    return std::nullopt;
  };
  if (encoding == TextEncoding::Utf8) {
    // A surrogate without its partner has no UTF-8 form at all.
    for (qsizetype i = 0; i < text.size(); ++i) {
      if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        ++i;
      } else if (text[i].isSurrogate()) {
        return refuse(text[i].unicode());
      }
    }
    return text.toUtf8();
  }
  QByteArray bytes;
  bytes.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c < 0x80 || (c >= 0xa0 && c <= 0xff)) {
      bytes.append(char(c));
      continue;
    }
    // The table maps each byte 0x80 to 0x9F to one character, the undefined five to themselves.
    const auto* found = std::find(kWindows1252High.begin(), kWindows1252High.end(), c);
    if (found != kWindows1252High.end()) {
      bytes.append(char(0x80 + (found - kWindows1252High.begin())));
      continue;
    }
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      return refuse(QChar::surrogateToUcs4(text[i], text[i + 1]));
    }
    return refuse(c);
  }
  return bytes;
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
