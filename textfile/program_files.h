#pragma once

#include <QString>
#include <QStringList>

namespace textfile {

// The help file, which the help viewer shows and the help editor changes.
inline constexpr char kHelpFileName[] = "FolioraHelp.txt";

// The folder of the installed copies of the program's own files: share/foliora beside the
// folder of the executable, so that an install into any prefix finds them.
QString installedFilesFolder();

// Returns where to read the program's own file `name` (the help file, the project
// description file): the start directory's copy when there is one, which always wins;
// otherwise the copy in installedFolder when there is one; otherwise the start directory's
// path, the place it was looked for first.
QString programFilePath(const QString& startDirectory, const QString& name,
                        const QString& installedFolder = installedFilesFolder());

// Returns the places programFilePath looks for `name`, in the order it looks: the start
// directory, then the installed folder when there is one.
QStringList programFilePlaces(const QString& startDirectory, const QString& name,
                              const QString& installedFolder = installedFilesFolder());

}  // namespace textfile
