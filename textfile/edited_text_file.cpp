#include "textfile/edited_text_file.h"

#include <QCoreApplication>
#include <QHash>
#include <algorithm>
#include <deque>
#include <map>
#include <utility>

#include "booklet/file_bytes.h"

namespace textfile {
namespace {

bool isAscii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

QString encodingName(TextEncoding encoding) {
  return encoding == TextEncoding::Utf8 ? QStringLiteral("UTF-8") : QStringLiteral("Windows-1252");
}

// The line end that follows a line read from text, or nothing at the end of the text.
std::string_view lineEndAfter(std::string_view text, std::string_view line) {
  const std::size_t at = static_cast<std::size_t>(line.data() - text.data()) + line.size();
  if (at >= text.size()) return {};
  if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') return text.substr(at, 2);
  return text.substr(at, 1);
}

}  // namespace

QString UnwritableCharacter::message() const {
  // A separator or a control character would break the message or vanish from it: it is
  // named by the mark a list shows for it.
  const QString shown = withControlPictures(withStandIns(QString::fromUcs4(&character, 1)));
  return QCoreApplication::translate(
             "EditedTextFile",
             "Nothing was saved: \"%1\" (U+%2) on line %3 cannot be written in %4, the "
             "encoding of that line.")
      .arg(
          shown,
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
  int windowsLines = 0;
  std::map<std::string_view, int> ends;
  booklet::LineReader reader(rest);
  while (reader.hasMore()) {
    const std::string_view bytes = reader.next();
    const std::string_view end = lineEndAfter(rest, bytes);
    const TextEncoding encoding = detectEncoding(bytes);
    if (!isAscii(bytes)) ++(encoding == TextEncoding::Utf8 ? utf8Lines : windowsLines);
    if (!end.empty()) ++ends[end];
    lines_.push_back({std::string(bytes), std::string(end), encoding, decodeText(bytes, encoding)});
  }
  // Plain ASCII lines read the same either way, so only the others tell the file's encoding.
  mostLines_ = windowsLines > utf8Lines ? TextEncoding::Windows1252 : TextEncoding::Utf8;
  // CR LF wins a tie, and stands where the file has no line end yet.
  int mostEndCount = 0;
  for (const std::string_view end :
       {std::string_view("\r\n"), std::string_view("\n"), std::string_view("\r")}) {
    if (ends[end] > mostEndCount) {
      mostEndCount = ends[end];
      mostEnds_ = end;
    }
  }
  lastEndMissing_ = !lines_.empty() && lines_.back().end.empty();
}

QStringList EditedTextFile::lines() const {
  QStringList texts;
  texts.reserve(static_cast<qsizetype>(lines_.size()));
  for (const Line& line : lines_) texts << line.text;
  return texts;
}

EditedBytes EditedTextFile::bytesFor(const std::vector<EditedLine>& edited) const {
  EditedBytes result;
  if (byteOrderMark_) result.bytes = kByteOrderMark;
  // A text box always holds at least one line: left empty, it stands for an empty file.
  if (lines_.empty() && edited.size() == 1 && edited.front().text.isEmpty()) return result;

  // Each edited line finds the read line it keeps the bytes of, surest first: the line it
  // grew from, still holding its text; then, for a line whose origin is lost or changed
  // (a line split off, a line pasted back), a read line of the same text that no other line
  // kept; a changed line last takes the line it grew from for its encoding alone.
  const std::size_t read = lines_.size();
  const std::size_t now = edited.size();
  std::vector<const Line*> source(now, nullptr);
  std::vector<bool> kept(now, false);
  std::vector<bool> claimed(read, false);
  const auto origin = [&](std::size_t j) {
    const int i = edited[j].readLine;
    return i >= 0 && std::size_t(i) < read ? std::size_t(i) : read;
  };
  const auto claim = [&](std::size_t j, std::size_t i, bool keep) {
    source[j] = &lines_[i];
    kept[j] = keep;
    claimed[i] = true;
  };
  for (std::size_t j = 0; j < now; ++j) {
    const std::size_t i = origin(j);
    if (i < read && !claimed[i] && lines_[i].text == edited[j].text) claim(j, i, true);
  }
  QHash<QString, std::deque<std::size_t>> unclaimedByText;
  for (std::size_t i = 0; i < read; ++i) {
    if (!claimed[i]) unclaimedByText[lines_[i].text].push_back(i);
  }
  for (std::size_t j = 0; j < now; ++j) {
    if (kept[j]) continue;
    auto found = unclaimedByText.find(edited[j].text);
    if (found == unclaimedByText.end()) continue;
    if (found->empty()) continue;
    claim(j, found->front(), true);
    found->pop_front();
  }
  for (std::size_t j = 0; j < now; ++j) {
    const std::size_t i = origin(j);
    if (!source[j] && i < read && !claimed[i]) claim(j, i, false);
  }

  for (std::size_t j = 0; j < now; ++j) {
    const Line* was = source[j];
    if (kept[j]) {
      result.bytes += was->bytes;
    } else if (auto unwritable =
                   encodeChanged(edited[j].text, was, static_cast<int>(j) + 1, result.bytes)) {
      return {{}, unwritable};
    }
    if (j + 1 == now && lastEndMissing_) break;
    result.bytes += kept[j] && !was->end.empty() ? was->end : mostEnds_;
  }
  return result;
}

std::optional<UnwritableCharacter> EditedTextFile::encodeChanged(const QString& text,
                                                                 const Line* was, int lineNumber,
                                                                 std::string& bytes) const {
  const TextEncoding encoding = was ? was->encoding : mostLines_;
  char32_t beyond = 0;
  const std::optional<QByteArray> encoded = encodeText(text, encoding, &beyond);
  if (!encoded) return UnwritableCharacter{beyond, lineNumber, encoding};
  const std::string_view view(encoded->constData(), static_cast<std::size_t>(encoded->size()));
  // Windows-1252 bytes that happen to be valid UTF-8 would read back as other characters.
  if (encoding == TextEncoding::Utf8 || isAscii(view) ||
      detectEncoding(view) == TextEncoding::Windows1252) {
    bytes += view;
    return std::nullopt;
  }
  char32_t lone = 0;
  const std::optional<QByteArray> utf8 = encodeText(text, TextEncoding::Utf8, &lone);
  if (!utf8) return UnwritableCharacter{lone, lineNumber, TextEncoding::Utf8};
  bytes += utf8->toStdString();
  return std::nullopt;
}

}  // namespace textfile
