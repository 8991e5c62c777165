#include "textfile/entry_text.h"

#include <QStringDecoder>

namespace textfile {

TextEncoding detectEncoding(std::string_view bytes) {
  QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  const QString decoded = utf8.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
  return utf8.hasError() ? TextEncoding::Latin1 : TextEncoding::Utf8;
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
