#include "booklet_window/booklet_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QShowEvent>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <algorithm>

#include "booklet/print_choice.h"
#include "booklet/signatures.h"
#include "booklet_window/booklet_dialogs.h"
#include "booklet_window/sheet_picture.h"
#include "printing/losses.h"
#include "printing/pdf_file_sink.h"
#include "printing/pdf_printer.h"
#include "printing/printer.h"
#include "textfile/pdf_target.h"
#include "toolkit/dialogs.h"
#include "toolkit/screen_fit.h"
#include "toolkit/twips.h"
#include "toolkit/window_setup.h"

namespace {


// The window opens at 10 by 7 inches, which shows a sheet side large enough to read.
constexpr int kInsideWidth = 14400;
constexpr int kInsideHeight = 10080;

// The steps between the two passes, in the words foliora-print --help uses.
const char kTurnTheStack[] =
    "The fronts are printed. Take the printed sheets out without changing their order, turn "
    "the whole stack over by flipping it top edge to bottom edge (the short edge), and put it "
    "back in the paper tray. Then print the backs.\n\nIf the backs come out matched to the "
    "wrong fronts, your printer stacks its pages the other way: print the backs in reverse "
    "order.";

QPushButton* button(const char* name, const QString& caption, QWidget* parent) {
  auto* made = new QPushButton(caption, parent);
  made->setObjectName(QString::fromLatin1(name));
  made->setAutoDefault(false);
  return made;
}

}  // namespace

BookletWindow::BookletWindow(const booklet::Book& book, toolkit::Dialogs& dialogs,
                             Services services, std::function<void(int)> sheetsPerSignatureChanged,
                             QWidget* parent)
    : QWidget(parent),
      source_(book),
      book_(book),
      dialogs_(dialogs),
      ownTargets_(services.targets ? nullptr : std::make_unique<SystemPrintTargets>()),
      ownDialogs_(services.dialogs ? nullptr : std::make_unique<QtBookletDialogs>()),
      targets_(services.targets ? *services.targets : *ownTargets_),
      bookletDialogs_(services.dialogs ? *services.dialogs : *ownDialogs_),
      sheetsPerSignatureChanged_(std::move(sheetsPerSignatureChanged)) {
  setObjectName(QStringLiteral("FolioraBooklet"));
  setWindowTitle(QStringLiteral("Print Booklet"));
  setWindowIcon(toolkit::programIcon());
  setWindowFlags(Qt::Window);
  buildControls();
  const double dpi = toolkit::logicalDpi(this);
  // On a small screen the window opens as large as the screen leaves room for, its frame
  // and caption included.
  const QSize frame(32, 64);
  resize(
      QSize(toolkit::twipsToPixels(kInsideWidth, dpi), toolkit::twipsToPixels(kInsideHeight, dpi))
          .boundedTo(screen()->availableGeometry().size() - frame));
  toolkit::keepOnScreen(this);
  {
    const QSignalBlocker quiet(spnSheetsPerSignature);
    spnSheetsPerSignature->setValue(book.sheetsPerSignature());
  }
  fillPrinters();
  showSheet(1);
}

BookletWindow::~BookletWindow() = default;

void BookletWindow::buildControls() {
  auto* settings = new QFormLayout;
  cboPrinter = new QComboBox(this);
  cboPrinter->setObjectName(QStringLiteral("cboPrinter"));
  settings->addRow(QStringLiteral("Printer:"), cboPrinter);

  spnCopies = new QSpinBox(this);
  spnCopies->setObjectName(QStringLiteral("spnCopies"));
  spnCopies->setRange(1, booklet::kMaxCopies);
  settings->addRow(QStringLiteral("Copies:"), spnCopies);

  cboTwoSided = new QComboBox(this);
  cboTwoSided->setObjectName(QStringLiteral("cboTwoSided"));
  cboTwoSided->addItem(QStringLiteral("Automatic"));
  cboTwoSided->addItem(QStringLiteral("Manual: fronts, then backs"));
  settings->addRow(QStringLiteral("Two-sided:"), cboTwoSided);

  cboPaper = new QComboBox(this);
  cboPaper->setObjectName(QStringLiteral("cboPaper"));
  cboPaper->addItem(QStringLiteral("The printer's paper"), QString());
  // The printer's own paper comes first in the list.
  for (const std::string_view paper : booklet::kPaperNames) {
    const QString name = QString::fromLatin1(paper.data(), qsizetype(paper.size()));
    cboPaper->addItem(name, name);
  }
  settings->addRow(QStringLiteral("Paper:"), cboPaper);

  spnSheetsPerSignature = new QSpinBox(this);
  spnSheetsPerSignature->setObjectName(QStringLiteral("spnSheetsPerSignature"));
  spnSheetsPerSignature->setRange(0, booklet::kMaxSheetsPerSignature);
  spnSheetsPerSignature->setSpecialValueText(QStringLiteral("0: one booklet"));
  spnSheetsPerSignature->setToolTip(
      QStringLiteral("How many sheets are folded together; 0 folds the whole book as one booklet"));
  settings->addRow(QStringLiteral("Sheets per signature:"), spnSheetsPerSignature);

  txtSheets = new QLineEdit(this);
  txtSheets->setObjectName(QStringLiteral("txtSheets"));
  txtSheets->setPlaceholderText(QStringLiteral("all, or 3-7"));
  settings->addRow(QStringLiteral("Sheets:"), txtSheets);

  lblStatus = new QLabel(this);
  lblStatus->setObjectName(QStringLiteral("lblStatus"));
  lblStatus->setWordWrap(true);

  lblProgress = new QLabel(this);
  lblProgress->setObjectName(QStringLiteral("lblProgress"));
  barProgress = new QProgressBar(this);
  barProgress->setObjectName(QStringLiteral("barProgress"));
  cmdCancelJob = button("cmdCancelJob", QStringLiteral("Cancel"), this);
  auto* progress = new QHBoxLayout;
  progress->addWidget(barProgress, 1);
  progress->addWidget(cmdCancelJob);

  cmdPrint = button("cmdPrint", QStringLiteral("Print"), this);
  cmdSavePdf = button("cmdSavePdf", QStringLiteral("Save as PDF…"), this);
  cmdClose = button("cmdClose", QStringLiteral("Close"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(cmdPrint);
  buttons->addWidget(cmdSavePdf);
  buttons->addStretch(1);
  buttons->addWidget(cmdClose);

  auto* left = new QVBoxLayout;
  left->addLayout(settings);
  left->addWidget(lblStatus);
  left->addStretch(1);
  left->addWidget(lblProgress);
  left->addLayout(progress);
  left->addLayout(buttons);

  cmdPreviousSheet = button("cmdPreviousSheet", QStringLiteral("< Previous sheet"), this);
  spnSheet = new QSpinBox(this);
  spnSheet->setObjectName(QStringLiteral("spnSheet"));
  lblSheetCount = new QLabel(this);
  lblSheetCount->setObjectName(QStringLiteral("lblSheetCount"));
  cmdNextSheet = button("cmdNextSheet", QStringLiteral("Next sheet >"), this);
  chkFit = new QCheckBox(QStringLiteral("Fit to window"), this);
  chkFit->setObjectName(QStringLiteral("chkFit"));
  chkFit->setChecked(true);
  auto* navigation = new QHBoxLayout;
  navigation->addWidget(cmdPreviousSheet);
  navigation->addWidget(new QLabel(QStringLiteral("Sheet"), this));
  navigation->addWidget(spnSheet);
  navigation->addWidget(lblSheetCount);
  navigation->addWidget(cmdNextSheet);
  navigation->addStretch(1);
  navigation->addWidget(chkFit);

  auto* pages = new QWidget;
  lblFront = new QLabel(pages);
  lblFront->setObjectName(QStringLiteral("lblFront"));
  lblBack = new QLabel(pages);
  lblBack->setObjectName(QStringLiteral("lblBack"));
  auto* pageColumn = new QVBoxLayout(pages);
  for (auto [caption, picture] : {std::pair{"Front", lblFront}, std::pair{"Back", lblBack}}) {
    pageColumn->addWidget(new QLabel(QString::fromLatin1(caption), pages), 0, Qt::AlignHCenter);
    picture->setAlignment(Qt::AlignCenter);
    pageColumn->addWidget(picture, 0, Qt::AlignHCenter);
  }
  pageColumn->addStretch(1);
  scrPreview = new QScrollArea(this);
  scrPreview->setObjectName(QStringLiteral("scrPreview"));
  scrPreview->setWidget(pages);
  scrPreview->setWidgetResizable(true);
  scrPreview->setBackgroundRole(QPalette::Dark);
  scrPreview->viewport()->installEventFilter(this);

  auto* right = new QVBoxLayout;
  right->addLayout(navigation);
  right->addWidget(scrPreview, 1);

  auto* whole = new QHBoxLayout(this);
  whole->addLayout(left, 0);
  whole->addLayout(right, 1);

  // The Tab key walks the settings top to bottom, then the buttons, then the preview's row.
  QWidget* order[] = {cboPrinter, spnCopies,    cboTwoSided, cboPaper, spnSheetsPerSignature,
                      txtSheets,  cmdPrint,     cmdSavePdf,  cmdClose, cmdPreviousSheet,
                      spnSheet,   cmdNextSheet, chkFit};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
  cboPrinter->setFocus();

  lblProgress->hide();
  barProgress->hide();
  cmdCancelJob->hide();

  connect(cboPrinter, &QComboBox::currentIndexChanged, this, [this] { printerChosen(); });
  connect(cboPaper, &QComboBox::currentIndexChanged, this, [this] { printerChosen(); });
  connect(spnSheetsPerSignature, &QSpinBox::valueChanged, this, [this](int sheets) {
    if (sheetsPerSignatureChanged_) sheetsPerSignatureChanged_(sheets);
  });
  connect(cmdPreviousSheet, &QPushButton::clicked, this, [this] { showSheet(sheet_ - 1); });
  connect(cmdNextSheet, &QPushButton::clicked, this, [this] { showSheet(sheet_ + 1); });
  connect(spnSheet, &QSpinBox::valueChanged, this, [this](int sheet) {
    if (sheet != sheet_) showSheet(sheet);
  });
  connect(chkFit, &QCheckBox::toggled, this, [this] { renderPreview(); });
  connect(cmdPrint, &QPushButton::clicked, this, [this] { print(); });
  connect(cmdSavePdf, &QPushButton::clicked, this, [this] { saveAsPdf(); });
  connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
  connect(cmdCancelJob, &QPushButton::clicked, this, [this] { cancelled_ = true; });
  // Unlike in the editors, where Escape saves, Escape closes this window.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, &QWidget::close);
}

void BookletWindow::fillPrinters() {
  const printing::PrinterList list = targets_.printers();
  const QString before = chosenPrinter();
  const QSignalBlocker quiet(cboPrinter);
  cboPrinter->clear();
  if (list.names.isEmpty()) {
    // The list says why there is nothing to choose.
    cboPrinter->addItem(list.error.isEmpty() ? QStringLiteral("No printer is set up") : list.error,
                        QString());
  }
  for (const QString& name : list.names) cboPrinter->addItem(name, name);
  // The printer chosen before stays chosen while it is there; else the default.
  int chosen = before.isEmpty() ? -1 : cboPrinter->findData(before);
  if (chosen < 0) chosen = cboPrinter->findData(list.defaultName);
  cboPrinter->setCurrentIndex(chosen >= 0 ? chosen : 0);
  printerChosen();
}

QString BookletWindow::chosenPrinter() const { return cboPrinter->currentData().toString(); }

QString BookletWindow::chosenPaper() const { return cboPaper->currentData().toString(); }

void BookletWindow::printerChosen() {
  const QString printer = chosenPrinter();
  if (printer.isEmpty()) {
    facts_ = {cboPrinter->currentText(), {}, {}, false};
  } else {
    facts_ = targets_.describe(printer, chosenPaper());
  }
  cboPaper->setItemText(0, facts_.error.isEmpty() && chosenPaper().isEmpty()
                               ? QStringLiteral("The printer's paper (%1)").arg(facts_.paperName)
                               : QStringLiteral("The printer's paper"));
  cmdPrint->setEnabled(!printer.isEmpty() && !busy_);
  // Automatic two-sided printing only where the printer turns the sheets itself.
  auto* twoSidedItems = qobject_cast<QStandardItemModel*>(cboTwoSided->model());
  if (twoSidedItems) twoSidedItems->item(0)->setEnabled(facts_.twoSided);
  // A printer newly chosen starts at what it can do; the user's Manual stays otherwise.
  if (!facts_.twoSided || printer != describedPrinter_) {
    cboTwoSided->setCurrentIndex(facts_.twoSided ? 0 : 1);
  }
  describedPrinter_ = printer;
  // Where the list itself says why there is no printer, the status line need not repeat it.
  lblStatus->setText(printer.isEmpty() ? QString() : facts_.error);
  renderPreview();
}

printing::PageArea BookletWindow::pageArea() const {
  if (facts_.error.isEmpty()) return facts_.area;
  const QString paper = chosenPaper();
  return *printing::paperNamed(paper.isEmpty() ? "A4" : paper.toStdString());
}

long long BookletWindow::sheetCount() const { return printing::sheetCount(book_.pageCount()); }

void BookletWindow::bookChanged() {
  book_ = source_;
  showSheet(std::min(sheet_, std::max(1LL, sheetCount())));
}

void BookletWindow::showSheet(long long sheet) {
  const long long count = sheetCount();
  sheet_ = std::clamp(sheet, 1LL, std::max(1LL, count));
  {
    const QSignalBlocker quiet(spnSheet);
    spnSheet->setRange(count ? 1 : 0, int(std::min<long long>(count, INT_MAX)));
    spnSheet->setValue(int(sheet_));
  }
  lblSheetCount->setText(QStringLiteral("of %1").arg(count));
  cmdPreviousSheet->setEnabled(sheet_ > 1);
  cmdNextSheet->setEnabled(sheet_ < count);
  renderPreview();
}

QList<int> BookletWindow::pagesOfSheet(long long sheet) const {
  printing::BookletChoice whole;
  whole.sheetsPerSignature = book_.sheetsPerSignature();
  const QList<int> order = printing::sheetSidesToPrint(book_.pageCount(), whole);
  const qsizetype front = qsizetype(2 * (sheet - 1));
  if (sheet < 1 || front + 1 >= order.size()) return {};
  return {order[front], order[front + 1]};
}

QList<QImage> BookletWindow::sheetImages(long long sheet, double dpi) {
  const QList<int> pages = pagesOfSheet(sheet);
  if (pages.isEmpty()) return {};
  return sheet_picture::render(sheet_picture::pdfOf(book_, pages, pageArea()), dpi);
}

void BookletWindow::renderPreview() {
  pagesShown_ = pagesOfSheet(sheet_);
  if (pagesShown_.isEmpty()) {
    lblFront->setPixmap({});
    lblBack->setPixmap({});
    lblFront->setText(QStringLiteral("No book is loaded."));
    return;
  }
  const printing::PageArea area = pageArea();
  const double screenDpi = toolkit::logicalDpi(this);
  double dpi = screenDpi;
  if (chkFit->isChecked()) {
    // Both sides, each under its caption, fit the visible part of the preview.
    const QSize room =
        scrPreview->viewport()->size() - QSize(24, 24 + 2 * fontMetrics().height() + 24);
    const double byWidth = room.width() * 72.0 / area.width;
    const double byHeight = room.height() * 72.0 / (2 * area.height);
    dpi = std::max(8.0, std::min(byWidth, byHeight));
  }
  const double ratio = devicePixelRatioF();
  const QList<QImage> sides = sheetImages(sheet_, dpi * ratio);
  for (int i = 0; i < 2; ++i) {
    QLabel* picture = i == 0 ? lblFront : lblBack;
    if (i >= sides.size()) {
      picture->setText(QStringLiteral("The sheet could not be drawn."));
      continue;
    }
    QPixmap pixmap = QPixmap::fromImage(sides[i]);
    pixmap.setDevicePixelRatio(ratio);
    picture->setPixmap(pixmap);
  }
}

bool BookletWindow::eventFilter(QObject* watched, QEvent* event) {
  // A preview fitted to the window is drawn again for the room it has now.
  if (watched == scrPreview->viewport() && event->type() == QEvent::Resize && chkFit->isChecked()) {
    renderPreview();
  }
  return QWidget::eventFilter(watched, event);
}

void BookletWindow::showEvent(QShowEvent* event) {
  // Printers come and go: the list is asked for again whenever the window is shown.
  if (!event->spontaneous() && !busy_) fillPrinters();
  QWidget::showEvent(event);
}

void BookletWindow::closeEvent(QCloseEvent* event) {
  // A document half made is cancelled first; the window closes once it is abandoned.
  if (busy_) {
    cancelled_ = true;
    closeWhenDone_ = true;
    event->ignore();
    return;
  }
  event->accept();
}

QString BookletWindow::title() const {
  return QFileInfo(QString::fromStdString(book_.bookFilePath())).fileName();
}

std::optional<printing::BookletChoice> BookletWindow::choiceOrSay(printing::Sides sides) {
  if (book_.bookFilePath().empty()) {
    dialogs_.showMessage(this, QStringLiteral("No Text File Selected"), QStringLiteral("Error"),
                         toolkit::kExclamation);
    return std::nullopt;
  }
  const auto range = booklet::parseSheetRange(txtSheets->text().toStdString(), sheetCount());
  if (const auto* bad = std::get_if<booklet::ChoiceError>(&range)) {
    dialogs_.showMessage(this,
                         QStringLiteral("Sheets: %1.").arg(QString::fromStdString(bad->message)),
                         {}, toolkit::kExclamation);
    return std::nullopt;
  }
  return printing::BookletChoice{sides, false,
                                 std::get<std::optional<booklet::SheetRange>>(range),
                                 book_.sheetsPerSignature()};
}

void BookletWindow::setBusy(bool busy) {
  busy_ = busy;
  cancelled_ = false;
  for (QWidget* control :
       std::initializer_list<QWidget*>{cboPrinter, spnCopies, cboTwoSided, cboPaper,
                                       spnSheetsPerSignature, txtSheets, cmdSavePdf, cmdClose}) {
    control->setEnabled(!busy);
  }
  cmdPrint->setEnabled(!busy && !chosenPrinter().isEmpty());
  lblProgress->setVisible(busy);
  barProgress->setVisible(busy);
  cmdCancelJob->setVisible(busy);
}

std::optional<QString> BookletWindow::makeDocument(printing::Printer& printer,
                                                   const QList<int>& pages) {
  // The document is made here, on the one thread; between two sheet sides the window
  // answers its events, Cancel among them.
  booklet::Book book = book_;
  bool changed = false;
  setBusy(true);
  barProgress->setRange(0, int(pages.size()));
  const bool made =
      printing::printBooklet(printer, book, pages, printing::PrintFont(), [&](int done, int total) {
        barProgress->setValue(done);
        if (done < total) {
          lblProgress->setText(
              QStringLiteral("Making sheet side %1 of %2").arg(done + 1).arg(total));
        }
        QApplication::processEvents();
        // Pages are read from the book file as they print: a file saved meanwhile would
        // mix two books in one document.
        changed = book.changedOnDisk();
        return !cancelled_ && !changed;
      });
  setBusy(false);
  if (closeWhenDone_) {
    closeWhenDone_ = false;
    close();
  }
  if (made) return std::nullopt;
  if (changed) {
    return QStringLiteral("\"%1\" changed while it was printed; the booklet was abandoned")
        .arg(QString::fromStdString(book.bookFilePath()));
  }
  return printer.errorString();  // empty when it was cancelled
}

bool BookletWindow::printPass(const QString& printerName, const QList<int>& pages, bool twoSided) {
  const printing::JobOptions options{spnCopies->value(), twoSided};
  const std::unique_ptr<printing::Printer> printer =
      targets_.startJob(printerName, chosenPaper(), title(), options);
  const auto sayNothingPrinted = [&](const QString& why) {
    printer->KillDoc();
    dialogs_.showMessage(this, QStringLiteral("Nothing was printed: %1.").arg(why), {},
                         toolkit::kExclamation);
    return false;
  };
  if (!printer->errorString().isEmpty()) return sayNothingPrinted(printer->errorString());
  if (const auto failure = makeDocument(*printer, pages)) {
    if (failure->isEmpty()) {
      lblStatus->setText(QStringLiteral("Cancelled: nothing was printed."));
      return false;
    }
    return sayNothingPrinted(*failure);
  }
  QString said =
      QStringLiteral("%1 sheet sides were sent to \"%2\".").arg(pages.size()).arg(printerName);
  for (const QString& loss : printing::lossesOf(*printer))
    said += QLatin1Char(' ') + loss + QLatin1Char('.');
  if (const QString note = printer->statusNote(); !note.isEmpty()) {
    said += QLatin1Char(' ') + note + QLatin1Char('.');
    dialogs_.showMessage(this, note + QLatin1Char('.'), {}, toolkit::kExclamation);
  }
  lblStatus->setText(said);
  return true;
}

void BookletWindow::print() {
  if (busy_) return;
  const QString printer = chosenPrinter();
  if (printer.isEmpty()) return;
  const bool automatic = cboTwoSided->currentIndex() == 0;
  const auto choice =
      choiceOrSay(automatic ? printing::Sides::All : printing::Sides::Fronts);
  if (!choice) return;
  const long long pages = book_.pageCount();
  if (!printPass(printer, printing::sheetSidesToPrint(pages, *choice), automatic) || automatic) {
    return;
  }
  // Busy while the stack is turned, so that the book is not laid out again between the
  // fronts and the backs: a book changed meanwhile abandons the backs instead.
  busy_ = true;
  const bool turned =
      bookletDialogs_.askToPrintBacks(this, QString::fromLatin1(kTurnTheStack), backsReversed_);
  busy_ = false;
  if (!turned) {
    lblStatus->setText(QStringLiteral("The fronts were printed; the backs were not."));
    return;
  }
  printing::BookletChoice backs = *choice;
  backs.sides = printing::Sides::Backs;
  backs.reversed = backsReversed_;
  printPass(printer, printing::sheetSidesToPrint(pages, backs), false);
}

void BookletWindow::saveAsPdf() {
  if (busy_) return;
  const auto choice = choiceOrSay(printing::Sides::All);
  if (!choice) return;
  const QFileInfo bookFile(QString::fromStdString(book_.bookFilePath()));
  const QString proposed =
      bookFile.dir().filePath(bookFile.completeBaseName() + QStringLiteral(".pdf"));
  const auto chosen = bookletDialogs_.chooseFileToSave(this, proposed);
  if (!chosen) return;
  const auto sayNotSaved = [&](const QString& why) {
    dialogs_.showMessage(this, QStringLiteral("The PDF was not saved: %1.").arg(why), {},
                         toolkit::kExclamation);
  };
  if (const auto refusal = textfile::checkPdfTarget(book_.bookFilePath(), chosen->toStdString())) {
    return sayNotSaved(QString::fromStdString(*refusal));
  }
  auto file = std::make_unique<printing::PdfFileSink>(*chosen);
  if (!file->isOpen()) return sayNotSaved(file->errorString());
  // Where an earlier, cut-off write left the old content, as foliora-print says it.
  const QString notice = QString::fromStdString(file->notice());
  printing::PdfPrinter printer(std::move(file), pageArea(), title());
  const QList<int> pages = printing::sheetSidesToPrint(book_.pageCount(), *choice);
  if (const auto failure = makeDocument(printer, pages)) {
    if (failure->isEmpty()) {
      lblStatus->setText(QStringLiteral("Cancelled: no PDF was saved."));
      return;
    }
    return sayNotSaved(*failure);
  }
  QString said =
      QStringLiteral("%1 sheet sides were saved in \"%2\".").arg(pages.size()).arg(*chosen);
  for (const QString& loss : printing::lossesOf(printer))
    said += QLatin1Char(' ') + loss + QLatin1Char('.');
  if (!notice.isEmpty()) said += QLatin1Char(' ') + notice;
  lblStatus->setText(said);
}
