#pragma once

#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "booklet/book.h"
#include "booklet/print_order.h"
#include "booklet_window/booklet_job_runner.h"
#include "booklet_window/print_targets.h"
#include "booklet/duplex.h"
#include "printing/booklet_job.h"
#include "printing/sheet_printing.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSpinBox;
class BookletDialogs;
class PreviewRenderer;
class PrinterQuestions;

namespace toolkit {
class Dialogs;
class StatusLine;
}  // namespace toolkit

// The window that prints the whole booklet or saves it as a PDF: the settings on the left,
// and on the right the sheet shown as it will print, front above back. The sheet is drawn
// by the same writer that makes the job or the file, on the same page area. Documents and
// the preview are made on threads of their own; the window only starts them and shows what
// they come to.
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

  // Told while the main window lays its book out again for a new measure: nothing is
  // printed or saved from the book as it was, and the progress line says why.
  void setLayingOut(bool layingOut);
  bool isLayingOut() const { return layingOut_; }

  // Tells the main window how its book's rows are to be measured: a measure on the chosen
  // paper and gutter while "Wrap long lines" is checked, none otherwise. Called when that
  // changes; the main window lays the book out again and calls bookChanged.
  void setWrapChanged(std::function<void(std::shared_ptr<const booklet::RowMeasure>)> changed) {
    wrapChanged_ = std::move(changed);
  }

  // Starts printing the chosen sheets on the chosen printer: one job, or the fronts, a
  // question and the backs on a printer that prints one side only.
  void print();

  // Asks where to save the PDF of the chosen sheets, then starts writing it; while the book is
  // laid out again, once that is done.
  void saveAsPdf();

  // Prints one test sheet with the settings chosen: both sides at once, or in Manual the
  // fronts of two sheets, the question and their backs.
  void printTestSheet();

  // The sheet the preview shows (from 1), and how many sheets the book has.
  long long sheetShown() const { return sheet_; }
  long long sheetCount() const;

  // The pages whose sheet sides the preview shows: the front's, then the back's.
  QList<int> pagesShown() const { return pagesShown_; }

  // The page area the preview, the job and the PDF are laid out on.
  printing::PageArea pageArea() const;

  // Returns the front and the back of a sheet as the preview draws them, at a resolution.
  QList<QImage> sheetImages(long long sheet, double dpi);

  // Whether a booklet is being printed or saved, its passes and the question between them
  // included; the settings wait until it is done.
  bool isBusy() const { return busy_; }

  // Whether the window closes once the job it was asked to cancel has stopped.
  bool closesWhenDone() const { return closeWhenDone_; }

  // Whether the print scheduler has yet to answer a question of the window's.
  bool isAskingScheduler() const;

  // Whether the preview shows the pictures of the sheet asked for last.
  bool isPreviewShown() const { return !previewDue_ && previewShown_ == previewAskedFor_; }

 signals:
  // A print or a save has ended, whatever came of it: a book changed meanwhile may be laid
  // out again now.
  void jobEnded();

  // The preview shows the pictures of the sheet asked for last.
  void previewShown();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Writes the PDF of the chosen sheets to target, the file already chosen.
  void saveTo(const QString& target);
  // What the running job makes: the whole booklet on a printer that turns the sheets, the
  // fronts or the backs of the two manual passes, or a PDF file.
  enum class Pass { Whole, Fronts, Backs, Pdf };
  struct Running {
    Pass pass = Pass::Whole;
    QString target;  // the printer, or the PDF file
    QString notice;  // what the PDF file's writer said on opening it
    booklet::BookletChoice choice;
    QString testSheet;  // a test sheet's settings in words; empty for a booklet
  };

  void buildControls();
  void fillPrinters();
  void showAsking();
  void printersAnswered(const printing::PrinterList& list);
  void printerChosen();
  void printerDescribed(const QString& printer, const QString& paper, const PrinterFacts& facts);
  void rememberOverrides();
  // Whether the backs are turned in the preview, the job and the PDF: with Automatic, as
  // "Turn the backs" says; with Manual, never.
  bool backsTurned() const;
  void enableTurning();
  void applyOverrides();
  void showSheet(long long sheet);
  void namePreview();
  bool canPrint() const;
  // Print and Print a test sheet, as canPrint says.
  void enablePrinting();
  void schedulePreview();
  void renderPreview();
  void previewRendered(std::uint64_t number, const QList<QImage>& pictures);
  std::vector<long long> pagesOfSheet(long long sheet) const;
  void setBusy(bool busy);
  // Shows or hides the progress line, its bar and its Cancel.
  void showJobProgress(bool shown);
  std::optional<booklet::BookletChoice> choiceOrSay(booklet::Sides sides);
  booklet::Binding binding() const;
  void startPrintPass(Pass pass, const QString& printer, booklet::Book book,
                      const booklet::BookletChoice& choice);
  void startTestSheetPass(Pass pass, const QString& printerName, bool reversed);
  BookletJobRunner::PrinterMaker printerFor(Pass pass, const QString& printerName,
                                            const QString& title, int copies,
                                            std::function<bool(long long index)> isBack);
  void startJob(Running running, std::unique_ptr<printing::DocumentJob> job,
                BookletJobRunner::PrinterMaker printer);
  void jobFinished(const printing::DocumentJob& job, const printing::BookletJobResult& result);
  void reportPrintPass(Pass pass, const QString& printer, const printing::BookletJobResult& result);
  void reportSave(const Running& running, const printing::BookletJobResult& result);
  void reportTestSheet(const Running& running, const printing::BookletJobResult& result);
  void askForTheBacks(const printing::DocumentJob& fronts, const Running& running);
  void sayNotPrinted(Pass pass, const QString& why);
  void endOperation();
  QString title() const;
  QString chosenPrinter() const;
  QString chosenPaper() const;
  void measureRows();

  const booklet::Book& source_;
  booklet::Book book_;  // the main window's, copied when it is laid out again
  std::uint64_t bookVersion_ = 0;
  std::vector<long long> printOrder_;  // every sheet side of the book, in print order
  toolkit::Dialogs& dialogs_;
  std::shared_ptr<PrintTargets> targets_;
  std::unique_ptr<BookletDialogs> ownDialogs_;
  BookletDialogs& bookletDialogs_;
  std::function<void(int)> sheetsPerSignatureChanged_;
  std::function<void(std::shared_ptr<const booklet::RowMeasure>)> wrapChanged_;
  // The column width rows were last measured for, while they wrap.
  std::optional<double> wrapRoom_;
  PrinterFacts facts_;
  // What the chosen printer was found to offer while a job ran, taken in when it ends.
  struct Description {
    QString printer;
    QString paper;
    PrinterFacts facts;
  };
  std::optional<Description> describedWhileBusy_;
  QString describedPrinter_;
  booklet::DuplexOffer describedDuplex_;
  long long sheet_ = 1;
  QList<int> pagesShown_;
  bool backsReversed_ = false;
  bool busy_ = false;
  bool layingOut_ = false;
  // A save asked for while the book was laid out again: to the file named, or asking for one
  // when it is empty.
  std::optional<QString> saveWhenLaidOut_;
  bool closeWhenDone_ = false;
  QPointer<QWidget> focusBeforeJob_;
  std::optional<Running> running_;
  BookletJobRunner* runner_;
  PrinterQuestions* questions_;
  PreviewRenderer* renderer_;
  std::uint64_t previewAskedFor_ = 0;
  std::uint64_t previewShown_ = 0;
  bool previewDue_ = false;

  QComboBox* cboPrinter;
  QSpinBox* spnCopies;
  QComboBox* cboTwoSided;
  QComboBox* cboTurnOn;
  QCheckBox* chkTurnBacks;
  QComboBox* cboPaper;
  QSpinBox* spnSheetsPerSignature;
  QDoubleSpinBox* spnGutter;
  QDoubleSpinBox* spnCreep;
  QCheckBox* chkMarks;
  QCheckBox* chkWrap;
  QComboBox* cboBinding;
  QLineEdit* txtSheets;
  toolkit::StatusLine* lblStatus;
  // Why the gutter and creep chosen cannot be printed, if they cannot; heard as it is said.
  toolkit::StatusLine* lblBindingRefused;
  QPushButton* cmdPrint;
  QPushButton* cmdSavePdf;
  QPushButton* cmdTestSheet;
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
  QLabel* lblBackCaption;
};
