#include "textfile/user_file_writer.h"

#include <QFileInfo>
#include <QSaveFile>

namespace textfile {

std::optional<std::string> writeUserFile(const std::string& path, std::string_view bytes) {
  const QString name = QString::fromStdString(path);
  const auto fail = [&](const QString& reason) {
    return QStringLiteral("Cannot write \"%1\": %2").arg(name, reason).toStdString();
  };
  const QFileInfo info(name);
  const auto anyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
  if (info.exists() && (!info.isWritable() || !(info.permissions() & anyWrite))) {
    return fail(QStringLiteral("Permission denied"));
  }
  QSaveFile file(name);
  if (!file.open(QIODevice::WriteOnly)) return fail(file.errorString());
  if (file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size())) {
    const QString reason = file.errorString();
    file.cancelWriting();
    return fail(reason);
  }
  if (!file.commit()) return fail(file.errorString());
  return std::nullopt;
}

}  // namespace textfile
