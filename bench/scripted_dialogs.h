#pragma once

#include <QString>

#include "toolkit/dialogs.h"

namespace bench {

// Answers the file dialog with one path, and counts messages so a failed load shows up.
class ScriptedDialogs : public toolkit::Dialogs {
 public:
  explicit ScriptedDialogs(QString path) : path_(std::move(path)) {}
  void showMessage(QWidget*, const QString&, const QString&, int) override { ++messages; }
  std::optional<QString> chooseFileToOpen(QWidget*, const QString&, const QString&) override {
    return path_;
  }
  bool askOkCancel(QWidget*, const QString&, const QString&, int, toolkit::DefaultAnswer) override {
    return true;
  }
  toolkit::UnsavedChoice askAboutUnsavedChanges(QWidget*, const QString&, const QString&) override {
    return toolkit::UnsavedChoice::Discard;
  }
  int messages = 0;

 private:
  QString path_;
};

}  // namespace bench
