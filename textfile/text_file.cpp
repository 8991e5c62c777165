/*
 * Reads a text file into lines and writes lines back. readTextLines loads the bytes, detects their
 * encoding and decodes each line the LineReader splits off. writeTextLines joins the lines with
 * CRLF, falls back from Latin-1 to UTF-8 when needed, refuses a read-only target and writes
 * through QSaveFile, which puts the new file in place only at commit.
 */
#include "textfile/text_file.h"

#include <QFileInfo>
#include <QSaveFile>

#include "booklet/file_bytes.h"

namespace textfile {
namespace {

// Any UTF-16 unit above 0xff, including each half of a surrogate pair, fails the check.
bool fitsLatin1(const QString& text) {
  for (const QChar c : text) {
    if (c.unicode() > 0xff) return false;
  }
  return true;
}

}  // namespace

std::optional<TextFileLines> readTextLines(const QString& path, TextFileFailure& failure) {
  // A missing file gives no lines in UTF-8 and leaves failure untouched.
  if (!QFileInfo(path).exists()) return TextFileLines{};
  std::string bytes;
  if (const auto reason = booklet::readFileBytes(path.toStdString(), bytes)) {
    failure.message =
        QStringLiteral("Cannot read \"%1\": %2").arg(path, QString::fromStdString(*reason));
    return std::nullopt;
  }
  TextFileLines file;
  file.encoding = detectEncoding(bytes);
  booklet::LineReader reader(bytes);
  while (reader.hasMore()) file.lines << decodeText(reader.next(), file.encoding);
  return file;
}

std::optional<TextEncoding> writeTextLines(const QString& path, const QStringList& lines,
                                           TextEncoding encoding, TextFileFailure& failure) {
  QString text;
  for (const QString& line : lines) text += line + QStringLiteral("\r\n");
  // "café" stays Latin-1, while "€" (U+20AC) switches to UTF-8; the caller learns which from the
  // returned encoding.
  if (encoding == TextEncoding::Latin1 && !fitsLatin1(text)) encoding = TextEncoding::Utf8;

  const auto fail = [&](const QString& reason) {
    failure.message = QStringLiteral("Cannot save \"%1\": %2").arg(path, reason);
    return std::nullopt;
  };
  // Renaming over a read-only file would succeed, even for the superuser; a file that no
  // one may write stays as it is.
  const QFileInfo info(path);
  const auto anyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
  // A file with mode 0444 is refused here even where isWritable() holds, as it does for the
  // superuser.
  if (info.exists() && (!info.isWritable() || !(info.permissions() & anyWrite))) {
    return fail(QStringLiteral("the file is read-only"));
  }
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return fail(file.errorString());
  const QByteArray bytes = encodeText(text, encoding);
  if (file.write(bytes) != bytes.size()) {
    // The reason is read before cancelWriting(), which then keeps the target as it was.
    const QString reason = file.errorString();
    file.cancelWriting();
    return fail(reason);
  }
  if (!file.commit()) return fail(file.errorString());
  return encoding;
}

}  // namespace textfile
