#include "textfile/edited_text_file.h"

#include <QCoreApplication>
#include <QHash>
#include <algorithm>
#include <deque>
#include <utility>

#include "booklet/file_bytes.h"

namespace textfile {
namespace {

constexpr std::string_view kByteOrderMark = "\xef\xbb\xbf";
constexpr std::string_view kLineEnd = "\r\n";

bool isAscii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Returns the first character of text that has no Latin-1 byte, or 0 when all have one.
char32_t firstBeyondLatin1(const QString& text) {
  for (const char32_t c : text.toUcs4()) {
    if (c > 0xff) return c;
  }
  return 0;
}

// Returns a surrogate without its partner, which UTF-8 cannot encode, or 0 when there is none.
char32_t firstLoneSurrogate(const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      ++i;
    } else if (c.isSurrogate()) {
      return c.unicode();
    }
  }
  return 0;
}

QString encodingName(TextEncoding encoding) {
  return encoding == TextEncoding::Utf8 ? QStringLiteral("UTF-8") : QStringLiteral("Latin-1");
}

}  // namespace

QString UnwritableCharacter::message() const {
  return QCoreApplication::translate(
             "EditedTextFile",
             "Nothing was saved: \"%1\" (U+%2) on line %3 cannot be written in %4, the "
             "encoding of that line.")
      .arg(
          QString::fromUcs4(&character, 1),
          QStringLiteral("%1").arg(static_cast<uint>(character), 4, 16, QLatin1Char('0')).toUpper())
      .arg(lineNumber)
      .arg(encodingName(encoding));
}

EditedTextFile::EditedTextFile(std::string bytes) : bytesRead_(std::move(bytes)) {
  std::string_view rest = bytesRead_;
  if (rest.starts_with(kByteOrderMark)) {
    byteOrderMark_ = true;
    rest.remove_prefix(kByteOrderMark.size());
  }
  int utf8Lines = 0;
  int latin1Lines = 0;
  booklet::LineReader reader(rest);
  while (reader.hasMore()) {
    const std::string_view bytes = reader.next();
    const TextEncoding encoding = detectEncoding(bytes);
    if (!isAscii(bytes)) ++(encoding == TextEncoding::Utf8 ? utf8Lines : latin1Lines);
    QString text = decodeText(bytes, encoding);
    QString shown = withStandIns(text);
    lines_.push_back({std::string(bytes), encoding, std::move(text), std::move(shown)});
  }
  // Plain ASCII lines read the same either way, so only the others tell the file's encoding.
  mostLines_ = latin1Lines > utf8Lines ? TextEncoding::Latin1 : TextEncoding::Utf8;
}

QStringList EditedTextFile::shownLines() const {
  QStringList shown;
  shown.reserve(static_cast<qsizetype>(lines_.size()));
  for (const Line& line : lines_) shown << line.shown;
  return shown;
}

EditedBytes EditedTextFile::bytesFor(const QStringList& shown) const {
  EditedBytes result;
  if (byteOrderMark_) result.bytes = kByteOrderMark;
  // A text box always holds at least one line: left empty, it stands for an empty file.
  if (lines_.empty() && shown.size() == 1 && shown.front().isEmpty()) return result;

  // Lines that still show as they were read keep their bytes. The lines before and after
  // the edited stretch pair up in place; inside it, a shown line takes an unused read line
  // of the same text, and the changed lines pair with the leftover read lines in order.
  const std::size_t read = lines_.size();
  const std::size_t now = static_cast<std::size_t>(shown.size());
  std::size_t head = 0;
  while (head < read && head < now && lines_[head].shown == shown[qsizetype(head)]) ++head;
  std::size_t tail = 0;
  while (tail < read - head && tail < now - head &&
         lines_[read - 1 - tail].shown == shown[qsizetype(now - 1 - tail)]) {
    ++tail;
  }
  QHash<QString, std::deque<std::size_t>> unusedByText;
  for (std::size_t i = head; i < read - tail; ++i) unusedByText[lines_[i].shown].push_back(i);
  std::vector<const Line*> source(now, nullptr);
  std::vector<bool> kept(now, false);
  std::vector<bool> used(read, false);
  for (std::size_t j = 0; j < now; ++j) {
    std::size_t i = read;
    if (j < head) {
      i = j;
    } else if (j >= now - tail) {
      i = read - (now - j);
    } else if (auto found = unusedByText.find(shown[qsizetype(j)]);
               found != unusedByText.end() && !found->empty()) {
      i = found->front();
      found->pop_front();
    }
    if (i < read) {
      source[j] = &lines_[i];
      kept[j] = true;
      used[i] = true;
    }
  }
  std::size_t leftover = head;
  for (std::size_t j = head; j < now - tail; ++j) {
    if (kept[j]) continue;
    while (leftover < read - tail && used[leftover]) ++leftover;
    if (leftover < read - tail) source[j] = &lines_[leftover++];
  }

  for (std::size_t j = 0; j < now; ++j) {
    if (kept[j]) {
      result.bytes += source[j]->bytes;
    } else if (auto unwritable = encodeChanged(shown[qsizetype(j)], source[j],
                                               static_cast<int>(j) + 1, result.bytes)) {
      return {{}, unwritable};
    }
    result.bytes += kLineEnd;
  }
  return result;
}

std::optional<UnwritableCharacter> EditedTextFile::encodeChanged(const QString& shown,
                                                                 const Line* was, int lineNumber,
                                                                 std::string& bytes) const {
  // The part of the line around the edit keeps the characters it was read with, so that a
  // stand-in symbol that was in the file stays that symbol; only typed text loses stand-ins.
  QString text;
  if (was) {
    const qsizetype limit = std::min(shown.size(), was->shown.size());
    qsizetype before = 0;
    while (before < limit && shown[before] == was->shown[before]) ++before;
    qsizetype after = 0;
    while (after < limit - before &&
           shown[shown.size() - 1 - after] == was->shown[was->shown.size() - 1 - after]) {
      ++after;
    }
    text = was->text.left(before) +
           withoutStandIns(shown.mid(before, shown.size() - before - after)) +
           was->text.right(after);
  } else {
    text = withoutStandIns(shown);
  }

  const TextEncoding encoding = was ? was->encoding : mostLines_;
  if (encoding == TextEncoding::Latin1) {
    if (const char32_t beyond = firstBeyondLatin1(text)) {
      return UnwritableCharacter{beyond, lineNumber, encoding};
    }
    const QByteArray latin1 = text.toLatin1();
    // Latin-1 bytes that happen to be valid UTF-8 would read back as other characters.
    const std::string_view view(latin1.constData(), static_cast<std::size_t>(latin1.size()));
    if (isAscii(view) || detectEncoding(view) == TextEncoding::Latin1) {
      bytes += view;
      return std::nullopt;
    }
  }
  if (const char32_t lone = firstLoneSurrogate(text)) {
    return UnwritableCharacter{lone, lineNumber, TextEncoding::Utf8};
  }
  bytes += text.toUtf8().toStdString();
  return std::nullopt;
}

}  // namespace textfile
