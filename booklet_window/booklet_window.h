#pragma once

#include <QImage>
#include <QList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "booklet/book.h"
#include "booklet_window/print_targets.h"
#include "printing/sheet_printing.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSpinBox;
class BookletDialogs;

namespace toolkit {
class Dialogs;
}

// The window that prints the whole booklet or saves it as a PDF: the settings on the left,
// and on the right the sheet shown as it will print, front above back. The sheet is drawn
// by the same writer that makes the job or the file, on the same page area.
class BookletWindow : public QWidget {
  Q_OBJECT

 public:
  // Where the window finds printers and asks its own questions; the system's printers and
  // the toolkit's dialogs where a test gives none.
  struct Services {
    PrintTargets* targets = nullptr;
    BookletDialogs* dialogs = nullptr;
  };

  // book: the main window's book, read again on bookChanged(). sheetsPerSignatureChanged
  // tells the main window the setting its sheet side view follows.
  BookletWindow(const booklet::Book& book, toolkit::Dialogs& dialogs, Services services,
                std::function<void(int)> sheetsPerSignatureChanged, QWidget* parent = nullptr);
  ~BookletWindow() override;

  // Takes the book as the main window holds it now and shows its sheets again.
  void bookChanged();

  // Prints the chosen sheets on the chosen printer: one job, or the fronts, a question and
  // the backs on a printer that prints one side only.
  void print();

  // Asks where to save the PDF of the chosen sheets, then writes it.
  void saveAsPdf();

  // The sheet the preview shows (from 1), and how many sheets the book has.
  long long sheetShown() const { return sheet_; }
  long long sheetCount() const;

  // The pages whose sheet sides the preview shows: the front's, then the back's.
  QList<int> pagesShown() const { return pagesShown_; }

  // The page area the preview, the job and the PDF are laid out on.
  printing::PageArea pageArea() const;

  // Returns the front and the back of a sheet as the preview draws them, at a resolution.
  QList<QImage> sheetImages(long long sheet, double dpi);

  // Whether a document is being made; the settings wait until it is done.
  bool isBusy() const { return busy_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildControls();
  void fillPrinters();
  void printerChosen();
  void showSheet(long long sheet);
  void renderPreview();
  QList<int> pagesOfSheet(long long sheet) const;
  void setBusy(bool busy);
  std::optional<printing::BookletChoice> choiceOrSay(printing::Sides sides);
  // Prints pages into the printer with the progress line shown. When the document could
  // not be made, it is abandoned and the reason returned: empty when it was cancelled.
  std::optional<QString> makeDocument(printing::Printer& printer, const QList<int>& pages);
  bool printPass(const QString& printer, const QList<int>& pages, bool twoSided);
  QString title() const;
  QString chosenPrinter() const;
  QString chosenPaper() const;

  const booklet::Book& source_;
  booklet::Book book_;  // the main window's, copied: the preview turns its pages
  toolkit::Dialogs& dialogs_;
  std::unique_ptr<PrintTargets> ownTargets_;
  std::unique_ptr<BookletDialogs> ownDialogs_;
  PrintTargets& targets_;
  BookletDialogs& bookletDialogs_;
  std::function<void(int)> sheetsPerSignatureChanged_;
  PrinterFacts facts_;
  QString describedPrinter_;
  long long sheet_ = 1;
  QList<int> pagesShown_;
  bool backsReversed_ = false;
  bool busy_ = false;
  bool cancelled_ = false;
  bool closeWhenDone_ = false;

  QComboBox* cboPrinter;
  QSpinBox* spnCopies;
  QComboBox* cboTwoSided;
  QComboBox* cboPaper;
  QSpinBox* spnSheetsPerSignature;
  QLineEdit* txtSheets;
  QLabel* lblStatus;
  QPushButton* cmdPrint;
  QPushButton* cmdSavePdf;
  QPushButton* cmdClose;
  QLabel* lblProgress;
  QProgressBar* barProgress;
  QPushButton* cmdCancelJob;
  QPushButton* cmdPreviousSheet;
  QSpinBox* spnSheet;
  QLabel* lblSheetCount;
  QPushButton* cmdNextSheet;
  QCheckBox* chkFit;
  QScrollArea* scrPreview;
  QLabel* lblFront;
  QLabel* lblBack;
};
