#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>

class QListWidget;
class QPushButton;

namespace toolkit {
class Dialogs;
}

// The help viewer: the help file as a read-only list of lines, read again on every
// activation, with a button that opens the help editor on the same file.
class FolioraHelp : public QWidget {
  Q_OBJECT

 public:
  // helpFilePlaces names, on every activation, where the help file may be, best first.
  FolioraHelp(toolkit::Dialogs& dialogs, std::function<QStringList()> helpFilePlaces,
              std::function<void()> editHelp);

  // Reads the first help file found into the list. Where none is found, the list says where
  // it looked; a file over the editors' size limit is refused as the editors refuse it.
  void activate();

 private:
  toolkit::Dialogs& dialogs_;
  std::function<QStringList()> helpFilePlaces_;

  QListWidget* lstHelp;
  QPushButton* cmdEditHelp;
};
