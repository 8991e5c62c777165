#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace testsupport {

struct ProcessResult {
  int status;
  QString out;
  QString err;
};

// Runs a program to its end (two minutes at most) and returns its exit status and output.
inline ProcessResult runProcess(const QString& program, const QStringList& args) {
  QProcess process;
  process.start(program, args);
  if (!process.waitForFinished(120000)) process.kill();
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          QString::fromUtf8(process.readAllStandardOutput()),
          QString::fromUtf8(process.readAllStandardError())};
}

}  // namespace testsupport
