#pragma once

#include <QWidget>
#include <functional>

class QListWidget;
class QPushButton;

// The help viewer: the help file as a read-only list of lines, read again on every
// activation, with a button that opens the help editor on the same file.
class FolioraHelp : public QWidget {
  Q_OBJECT

 public:
  FolioraHelp(std::function<QString()> helpFilePath, std::function<void()> editHelp);

  // Reads the help file into the list; a missing file shows an empty list.
  void activate();

 private:
  std::function<QString()> helpFilePath_;

  QListWidget* lstHelp;
  QPushButton* cmdEditHelp;
};
