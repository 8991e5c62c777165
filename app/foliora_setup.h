#pragma once

#include <QFileSystemWatcher>
#include <QMainWindow>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "app/book_relayout.h"
#include "app/recent_books.h"
#include "booklet/book.h"
#include "booklet_window/booklet_window.h"
#include "editors/foliora_help.h"
#include "editors/text_edit_window.h"
#include "printing/sheet_printing.h"
#include "toolkit/window_slot.h"

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class BookLinesModel;
class UniformListView;

namespace toolkit {
class Clock;
class Dialogs;
}  // namespace toolkit
namespace printing {
class Printer;
}

// The main window: holds the book and shows its line list, the page field and the two
// pages of the current sheet side; its menu reaches every command.
class FolioraSetup : public QMainWindow {
  Q_OBJECT

 public:
  // Makes the printer a Print This Page prints on: the default printer, unless a test
  // puts another in its place.
  using PrinterFactory = std::function<std::unique_ptr<printing::Printer>()>;

  // booklet: the printers and dialogs of the booklet window, the system's where not given.
  FolioraSetup(toolkit::Dialogs& dialogs, const toolkit::Clock& clock, PrinterFactory printers = {},
               BookletWindow::Services booklet = {}, QWidget* parent = nullptr);
  ~FolioraSetup() override;

  // Lays the book out again from its file; a file that cannot be read is reported in a
  // message box and leaves the book as it was. Returns whether the book was laid out.
  bool LoadFile();

  // Fills both page lists with the sheet side of the page in the page field.
  void PagesShow();

  // Loads the named book as Load Text File does, and puts it first on the Recent menu; a
  // file that cannot be read is reported and leaves the book as it was.
  void openBook(const QString& path);

  const booklet::Book& book() const { return book_; }

  // Sets how many sheets fold together as one signature (0: the whole book is one
  // booklet); a loaded book's sheet side view shows the new pairing at once.
  void setSheetsPerSignature(int sheets);
  // Lays the book out again with its long lines wrapped by the measure, or cut without one,
  // on a thread of its own: the windows show the book as it was until it is done.
  void setRowMeasure(std::shared_ptr<const booklet::RowMeasure> measure);
  // Whether the book is being laid out again for a new measure.
  bool isLayingOut() const;

  // The folder the program was started in, recorded on activation.
  const QString& startDirectory() const { return txtThisPath_; }

  // The print font, recorded on activation.
  const printing::PrintFont& printFont() const { return printFont_; }

  // The help file: FolioraHelp.txt in the start directory, where the help editor saves.
  QString helpFilePath() const;

  // The help text shown and opened for editing: the start directory's help file, or the
  // installed one while the start directory has none.
  QString helpTextPath() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void buildControls();
  void buildMenu();
  void giveKeys();
  void fillRecentMenu();
  void placeWindow();
  void showBook();
  void showPages();
  void reportLoadFailure(const booklet::LoadFailure& failure);

  // Event handlers.
  void activate();
  void loadTextFile();
  void printThisPage();
  void printBooklet();
  void saveAsPdf();
  void editPages();
  // Says where a cut-off save of the book left its old content, if one did.
  void reportInterruptedWrite();
  void showHelp();
  void showAbout();
  void openRecent(const QString& path);
  void nextPage();
  void previousPage();
  void applyTypedPage();
  void watchBookFile();
  void bookFileChanged();
  void relaidOut(BookRelayout::Result result);

  toolkit::Dialogs& dialogs_;
  const toolkit::Clock& clock_;
  PrinterFactory printers_;
  booklet::Book book_;
  BookLinesModel* bookLines_;

  // Hidden state: the folder the process was started in (never changes), the start
  // directory recorded from it, and the print font.
  const QString Dir1_;
  QString txtThisPath_ = QStringLiteral("Text1");
  printing::PrintFont printFont_;

  QLineEdit* txtBookTextFile;
  UniformListView* LstText;
  QLabel* Label1;
  QPushButton* cmdPreviousPage;
  QLineEdit* txtThisPage;
  QPushButton* cmdNextPage;
  std::array<QListWidget*, 2> lstPages;

  QAction* mnuLoadTextFile;
  QAction* mnuPrintPages;
  QAction* mnuPrintBooklet;
  QAction* mnuSaveAsPdf;
  QAction* mnuEditPages;
  QAction* mnuHelp;
  QAction* mnuAbout;
  QMenu* mnuRecent;
  QAction* mnuQuit;

  RecentBooks recentBooks_;

  // The book's pages are read from its file as they are shown: when another program changes
  // the file, the book is laid out again.
  QFileSystemWatcher* bookWatcher_;
  bool reportingChange_ = false;
  BookRelayout* relayout_;

  // The secondary windows, one of each kind, made when first shown.
  toolkit::WindowSlot<TextEditWindow> FolioraTextEdit_;
  toolkit::WindowSlot<TextEditWindow> FolioraHelpEdit_;
  toolkit::WindowSlot<FolioraHelp> FolioraHelp_;
  toolkit::WindowSlot<BookletWindow> FolioraBooklet_;
};
