/*
 * Finds the program's own files by checking the start directory first, then share/foliora beside
 * the executable. It returns the first regular file found, or else the start directory's path.
 */
#include "textfile/program_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace textfile {

QString installedFilesFolder() {
  // Without an application object there is no executable's folder to start from.
  if (!QCoreApplication::instance()) return {};
  // cleanPath folds the "..": an executable in /usr/bin gives /usr/share/foliora.
  return QDir::cleanPath(QCoreApplication::applicationDirPath() +
                         QStringLiteral("/../share/foliora"));
}

QStringList programFilePlaces(const QString& startDirectory, const QString& name,
                              const QString& installedFolder) {
  QStringList places{QDir(startDirectory).filePath(name)};
  if (!installedFolder.isEmpty()) places << QDir(installedFolder).filePath(name);
  return places;
}

QString programFilePath(const QString& startDirectory, const QString& name,
                        const QString& installedFolder) {
  const QStringList places = programFilePlaces(startDirectory, name, installedFolder);
  for (const QString& place : places) {
    if (QFileInfo(place).isFile()) return place;
  }
  // places always holds the start directory's path first, so front() is never taken from an empty
  // list.
  return places.front();
}

}  // namespace textfile
