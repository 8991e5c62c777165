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

// This process's environment with settings ("NAME=value") added.
inline QProcessEnvironment environmentWith(const QStringList& settings) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const QString& setting : settings) {
    environment.insert(setting.section('=', 0, 0), setting.section('=', 1));
  }
  return environment;
}

// Runs a program to its end (two minutes at most) and returns its exit status and output.
// settings ("NAME=value") are added to the environment it inherits.
inline ProcessResult runProcess(const QString& program, const QStringList& args,
                                const QStringList& settings = {}) {
  QProcess process;
  if (!settings.isEmpty()) process.setProcessEnvironment(environmentWith(settings));
  process.start(program, args);
  if (!process.waitForFinished(120000)) process.kill();
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          QString::fromUtf8(process.readAllStandardOutput()),
          QString::fromUtf8(process.readAllStandardError())};
}

}  // namespace testsupport
