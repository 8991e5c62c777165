#include "textfile/program_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace textfile {

QString installedFilesFolder() {
  // Without an application object there is no executable's folder to start from.
  if (!QCoreApplication::instance()) return {};
  return QDir::cleanPath(QCoreApplication::applicationDirPath() +
                         QStringLiteral("/../share/foliora"));
}

QString programFilePath(const QString& startDirectory, const QString& name,
                        const QString& installedFolder) {
  const QString inStartDirectory = QDir(startDirectory).filePath(name);
  if (QFileInfo(inStartDirectory).isFile() || installedFolder.isEmpty()) return inStartDirectory;
  const QString installed = QDir(installedFolder).filePath(name);
  if (QFileInfo(installed).isFile()) return installed;
  return inStartDirectory;
}

}  // namespace textfile
