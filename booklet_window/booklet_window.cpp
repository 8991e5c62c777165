#include "booklet_window/booklet_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QShowEvent>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "booklet/duplex.h"
#include "booklet/print_choice.h"
#include "booklet/signatures.h"
#include "booklet_window/booklet_dialogs.h"
#include "booklet_window/booklet_job_runner.h"
#include "booklet_window/preview_renderer.h"
#include "booklet_window/printer_questions.h"
#include "booklet_window/sheet_picture.h"
#include "printing/pdf_file_sink.h"
#include "printing/pdf_printer.h"
#include "printing/printer.h"
#include "printing/row_measure.h"
#include "printing/sheet_geometry.h"
#include "printing/test_sheet.h"
#include "textfile/pdf_target.h"
#include "toolkit/dialogs.h"
#include "toolkit/screen_fit.h"
#include "toolkit/status_line.h"
#include "toolkit/twips.h"
#include "toolkit/window_accessible.h"
#include "toolkit/window_keys_first.h"
#include "toolkit/window_setup.h"

namespace {


// The window opens at 10 by 7 inches, which shows a sheet side large enough to read.
constexpr int kInsideWidth = 14400;
constexpr int kInsideHeight = 10080;

// Said while the print scheduler has yet to answer.
const QString kAsking = QStringLiteral("Asking the print scheduler…");

// The steps between the two passes, in the words foliora-print --help uses.
QString turnTheStack(booklet::Stacking stacking) {
  return QStringLiteral("The fronts are printed. ") +
         QString::fromStdString(booklet::stackTurnStep(stacking)) +
         QStringLiteral(
             " Then print the backs.\n\nIf the backs come out matched to the wrong fronts, your "
             "printer stacks its pages the other way: print the backs in reverse order.");
}

// Where the edge and turned-backs overrides of one printer are kept across runs.
QString overrideKey(const QString& printer, const char* setting) {
  return QStringLiteral("printers/%1/%2").arg(printer, QLatin1String(setting));
}

// Turns the sheet sides for which isBack holds by 180° in the document: the backs, for a
// printer that turns sheets on their long edge or a driver that turns the backs itself.
void turnBacks(printing::Printer& printer, std::function<bool(long long index)> isBack) {
  if (auto* pdf = dynamic_cast<printing::PdfPrinter*>(&printer)) pdf->turnPages(std::move(isBack));
}

QPushButton* button(const char* name, const QString& caption, QWidget* parent) {
  auto* made = new QPushButton(caption, parent);
  made->setObjectName(QString::fromLatin1(name));
  made->setAutoDefault(false);
  return made;
}

// "1 sheet side was", "2 sheet sides were".
QString sheetSidesWere(long long count) {
  return count == 1 ? QStringLiteral("1 sheet side was")
                    : QStringLiteral("%1 sheet sides were").arg(count);
}

// "Creep: 30 mm moves … is 7.7 mm."
QString refusalText(const printing::BindingRefusal& refusal) {
  QString setting = QString::fromStdString(refusal.setting);
  setting[0] = setting[0].toUpper();
  return QStringLiteral("%1: %2.").arg(setting, QString::fromStdString(refusal.message));
}

}  // namespace

BookletWindow::BookletWindow(const booklet::Book& book, toolkit::Dialogs& dialogs,
                             Services services, std::function<void(int)> sheetsPerSignatureChanged,
                             QWidget* parent)
    : QWidget(parent),
      source_(book),
      book_(book),
      dialogs_(dialogs),
      targets_(services.targets
                   ? std::shared_ptr<PrintTargets>(services.targets, [](PrintTargets*) {})
                   : std::make_shared<SystemPrintTargets>()),
      ownDialogs_(services.dialogs ? nullptr : std::make_unique<QtBookletDialogs>()),
      bookletDialogs_(services.dialogs ? *services.dialogs : *ownDialogs_),
      sheetsPerSignatureChanged_(std::move(sheetsPerSignatureChanged)),
      runner_(new BookletJobRunner(this)),
      questions_(new PrinterQuestions(targets_, !services.targets, this)),
      renderer_(new PreviewRenderer(this)) {
  setObjectName(QStringLiteral("FolioraBooklet"));
  toolkit::readAsWindow(this);
  setWindowTitle(QStringLiteral("Print Booklet"));
  setWindowIcon(toolkit::programIcon());
  setWindowFlags(Qt::Window);
  printOrder_ = booklet::sheetSideOrder(book_.pageCount(), booklet::Sides::All, false,
                                        book_.sheetsPerSignature());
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
  // The printers are asked for once the window shows.
  facts_.error = kAsking;
  cboPrinter->addItem(kAsking, QString());
  showAsking();
  showSheet(1);
  toolkit::keepWindowKeysFirst(this);
}

BookletWindow::~BookletWindow() = default;

void BookletWindow::buildControls() {
  // Each setting is read by its caption's words, without the access key's mark and colon.
  auto* settings = new QFormLayout;
  const auto addSetting = [settings](const char* caption, QWidget* field) {
    settings->addRow(QString::fromUtf8(caption), field);
    field->setAccessibleName(QString::fromUtf8(caption).remove(QLatin1Char('&')).chopped(1));
  };
  cboPrinter = new QComboBox(this);
  cboPrinter->setObjectName(QStringLiteral("cboPrinter"));
  addSetting("&Printer:", cboPrinter);

  spnCopies = new QSpinBox(this);
  spnCopies->setObjectName(QStringLiteral("spnCopies"));
  spnCopies->setRange(1, booklet::kMaxCopies);
  addSetting("&Copies:", spnCopies);

  cboTwoSided = new QComboBox(this);
  cboTwoSided->setObjectName(QStringLiteral("cboTwoSided"));
  cboTwoSided->addItem(QStringLiteral("Automatic"));
  cboTwoSided->addItem(QStringLiteral("Manual: fronts, then backs"));
  addSetting("Two-si&ded:", cboTwoSided);

  // A booklet's backs are turned on the short edge; a printer that turns on the long one
  // prints them the right way up when the document turns each back first.
  cboTurnOn = new QComboBox(this);
  cboTurnOn->setObjectName(QStringLiteral("cboTurnOn"));
  cboTurnOn->addItem(QStringLiteral("Short edge"));
  cboTurnOn->addItem(QStringLiteral("Long edge"));
  cboTurnOn->setToolTip(QStringLiteral("The edge the printer is asked to turn the sheets on"));
  addSetting("&Turn on:", cboTurnOn);
  chkTurnBacks = new QCheckBox(QStringLiteral("Turn the &backs"), this);
  chkTurnBacks->setObjectName(QStringLiteral("chkTurnBacks"));
  chkTurnBacks->setToolTip(QStringLiteral(
      "Turn every back side upside down in the document, for a printer that turns sheets on "
      "the long edge or a driver that turns the backs itself"));
  settings->addRow(QString(), chkTurnBacks);

  cboPaper = new QComboBox(this);
  cboPaper->setObjectName(QStringLiteral("cboPaper"));
  cboPaper->addItem(QStringLiteral("The printer's paper"), QString());
  // The printer's own paper comes first in the list.
  for (const std::string_view paper : booklet::kPaperNames) {
    const QString name = QString::fromLatin1(paper.data(), qsizetype(paper.size()));
    cboPaper->addItem(name, name);
  }
  addSetting("P&aper:", cboPaper);

  spnSheetsPerSignature = new QSpinBox(this);
  spnSheetsPerSignature->setObjectName(QStringLiteral("spnSheetsPerSignature"));
  spnSheetsPerSignature->setRange(0, booklet::kMaxSheetsPerSignature);
  spnSheetsPerSignature->setSpecialValueText(QStringLiteral("0: one booklet"));
  spnSheetsPerSignature->setToolTip(
      QStringLiteral("How many sheets are folded together; 0 folds the whole book as one booklet"));
  addSetting("Sheets per si&gnature:", spnSheetsPerSignature);

  const auto millimetres = [this](const char* name, const char* tip) {
    auto* field = new QDoubleSpinBox(this);
    field->setObjectName(QString::fromLatin1(name));
    field->setRange(0, 50);
    field->setDecimals(1);
    field->setSingleStep(0.5);
    field->setSuffix(QStringLiteral(" mm"));
    field->setToolTip(QString::fromLatin1(tip));
    return field;
  };
  spnGutter = millimetres("spnGutter", "How much wider the inner margin of every page is, by the fold");
  addSetting("G&utter:", spnGutter);
  spnCreep = millimetres(
      "spnCreep",
      "How far the innermost sheet of each signature moves toward the fold, the sheets between "
      "in proportion");
  addSetting("C&reep:", spnCreep);
  chkMarks = new QCheckBox(QStringLiteral("Fold and collating &marks"), this);
  chkMarks->setObjectName(QStringLiteral("chkMarks"));
  chkMarks->setToolTip(QStringLiteral(
      "Dashed fold lines in the margins, and a mark on each signature's spine that shows the "
      "stack's order"));
  settings->addRow(QString(), chkMarks);
  chkWrap = new QCheckBox(QStringLiteral("&Wrap long lines"), this);
  chkWrap->setObjectName(QStringLiteral("chkWrap"));
  chkWrap->setAccessibleName(QStringLiteral("Wrap long lines"));
  chkWrap->setToolTip(QStringLiteral(
      "Lay a line too wide for its page out on as many rows as it needs, each further row "
      "marked ↪, as the chosen paper and gutter print it; the main window follows"));
  settings->addRow(QString(), chkWrap);

  // A book in a right-to-left script is bound on the right; its sheet sides show each pair
  // of pages the other way round.
  cboBinding = new QComboBox(this);
  cboBinding->setObjectName(QStringLiteral("cboBinding"));
  cboBinding->addItem(QStringLiteral("Left"));
  cboBinding->addItem(QStringLiteral("Right, for right-to-left books"));
  cboBinding->setToolTip(
      QStringLiteral("The edge the book is bound on and opens from: right for books in Hebrew, "
                     "Arabic and other right-to-left scripts"));
  addSetting("Boo&k opens from:", cboBinding);

  txtSheets = new QLineEdit(this);
  txtSheets->setObjectName(QStringLiteral("txtSheets"));
  txtSheets->setPlaceholderText(QStringLiteral("all, or 3-7"));
  addSetting("S&heets:", txtSheets);

  lblStatus = new toolkit::StatusLine(this);
  lblStatus->setObjectName(QStringLiteral("lblStatus"));
  lblStatus->setWordWrap(true);
  lblBindingRefused = new toolkit::StatusLine(this);
  lblBindingRefused->setObjectName(QStringLiteral("lblBindingRefused"));
  lblBindingRefused->setWordWrap(true);
  lblBindingRefused->hide();

  lblProgress = new QLabel(this);
  lblProgress->setObjectName(QStringLiteral("lblProgress"));
  barProgress = new QProgressBar(this);
  barProgress->setObjectName(QStringLiteral("barProgress"));
  cmdCancelJob = button("cmdCancelJob", QStringLiteral("Cance&l"), this);
  auto* progress = new QHBoxLayout;
  progress->addWidget(barProgress, 1);
  progress->addWidget(cmdCancelJob);

  cmdPrint = button("cmdPrint", QStringLiteral("Pri&nt"), this);
  cmdSavePdf = button("cmdSavePdf", QStringLiteral("&Save as PDF…"), this);
  cmdTestSheet = button("cmdTestSheet", QStringLiteral("Pr&int a test sheet"), this);
  cmdTestSheet->setToolTip(QStringLiteral(
      "One sheet, both sides, with these settings: its arrows show whether the backs come out "
      "the right way up"));
  cmdClose = button("cmdClose", QStringLiteral("Cl&ose"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(cmdPrint);
  buttons->addWidget(cmdTestSheet);
  buttons->addWidget(cmdSavePdf);
  buttons->addStretch(1);
  buttons->addWidget(cmdClose);

  auto* left = new QVBoxLayout;
  left->addLayout(settings);
  left->addWidget(lblBindingRefused);
  left->addWidget(lblStatus);
  left->addStretch(1);
  left->addWidget(lblProgress);
  left->addLayout(progress);
  left->addLayout(buttons);

  cmdPreviousSheet = button("cmdPreviousSheet", QStringLiteral("< Pre&vious sheet"), this);
  cmdPreviousSheet->setAccessibleName(QStringLiteral("Previous sheet"));
  spnSheet = new QSpinBox(this);
  spnSheet->setObjectName(QStringLiteral("spnSheet"));
  lblSheetCount = new QLabel(this);
  lblSheetCount->setObjectName(QStringLiteral("lblSheetCount"));
  cmdNextSheet = button("cmdNextSheet", QStringLiteral("Ne&xt sheet >"), this);
  cmdNextSheet->setAccessibleName(QStringLiteral("Next sheet"));
  chkFit = new QCheckBox(QStringLiteral("&Fit to window"), this);
  chkFit->setObjectName(QStringLiteral("chkFit"));
  chkFit->setChecked(true);
  auto* navigation = new QHBoxLayout;
  navigation->addWidget(cmdPreviousSheet);
  auto* sheetCaption = new QLabel(QStringLiteral("Sh&eet"), this);
  sheetCaption->setBuddy(spnSheet);
  spnSheet->setAccessibleName(QStringLiteral("Sheet"));
  navigation->addWidget(sheetCaption);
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
  lblBackCaption = new QLabel(QStringLiteral("Back"), pages);
  lblBackCaption->setObjectName(QStringLiteral("lblBackCaption"));
  for (auto [caption, picture] :
       {std::pair{new QLabel(QStringLiteral("Front"), pages), lblFront},
        std::pair{lblBackCaption, lblBack}}) {
    pageColumn->addWidget(caption, 0, Qt::AlignHCenter);
    picture->setAlignment(Qt::AlignCenter);
    pageColumn->addWidget(picture, 0, Qt::AlignHCenter);
  }
  pageColumn->addStretch(1);
  scrPreview = new QScrollArea(this);
  scrPreview->setObjectName(QStringLiteral("scrPreview"));
  scrPreview->setAccessibleName(QStringLiteral("Sheet preview"));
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
  QWidget* order[] = {cboPrinter, spnCopies, cboTwoSided, cboTurnOn, chkTurnBacks, cboPaper,
                      spnSheetsPerSignature,
                      spnGutter,  spnCreep,  chkMarks,    chkWrap,      cboBinding, txtSheets,
                      cmdPrint,
                      cmdTestSheet, cmdSavePdf, cmdClose,  cmdPreviousSheet, spnSheet, cmdNextSheet,
                      chkFit};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
  cboPrinter->setFocus();

  showJobProgress(false);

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
  connect(chkFit, &QCheckBox::toggled, this, [this] { schedulePreview(); });
  for (QDoubleSpinBox* field : {spnGutter, spnCreep}) {
    connect(field, &QDoubleSpinBox::valueChanged, this, [this] { schedulePreview(); });
  }
  connect(chkMarks, &QCheckBox::toggled, this, [this] { schedulePreview(); });
  connect(chkWrap, &QCheckBox::toggled, this, [this] { measureRows(); });
  connect(spnGutter, &QDoubleSpinBox::valueChanged, this, [this] { measureRows(); });
  connect(cboBinding, &QComboBox::currentIndexChanged, this, [this] {
    namePreview();
    schedulePreview();
  });
  // The backs are turned by default exactly when the long edge is asked for.
  connect(cboTurnOn, &QComboBox::currentIndexChanged, this,
          [this](int index) { chkTurnBacks->setChecked(index == 1); });
  // What the user chooses for a printer differently from what it offers is kept for it.
  connect(cboTurnOn, &QComboBox::activated, this, [this] { rememberOverrides(); });
  connect(chkTurnBacks, &QCheckBox::clicked, this, [this] { rememberOverrides(); });
  connect(cboTwoSided, &QComboBox::currentIndexChanged, this, [this] {
    enableTurning();
    schedulePreview();
  });
  connect(chkTurnBacks, &QCheckBox::toggled, this, [this] { schedulePreview(); });
  // A button pressed by its access key takes the focus as a click would give it, so that the
  // focus comes back to it once its job has ended.
  const auto starts = [this](QPushButton* button, void (BookletWindow::*start)()) {
    connect(button, &QPushButton::clicked, this, [this, button, start] {
      button->setFocus();
      (this->*start)();
    });
  };
  starts(cmdPrint, &BookletWindow::print);
  starts(cmdSavePdf, &BookletWindow::saveAsPdf);
  starts(cmdTestSheet, &BookletWindow::printTestSheet);
  connect(questions_, &PrinterQuestions::printersAnswered, this, &BookletWindow::printersAnswered);
  connect(questions_, &PrinterQuestions::printerDescribed, this, &BookletWindow::printerDescribed);
  connect(questions_, &PrinterQuestions::allAnswered, this, &BookletWindow::enablePrinting);
  connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
  connect(cmdCancelJob, &QPushButton::clicked, runner_, &BookletJobRunner::cancel);
  connect(runner_, &BookletJobRunner::progressed, this, [this](int done, int total) {
    barProgress->setValue(done);
    lblProgress->setText(QStringLiteral("Making sheet side %1 of %2").arg(done + 1).arg(total));
  });
  connect(runner_, &BookletJobRunner::finished, this, &BookletWindow::jobFinished);
  connect(renderer_, &PreviewRenderer::rendered, this, &BookletWindow::previewRendered);
}

void BookletWindow::keyPressEvent(QKeyEvent* event) {
  // Unlike in the editors, where Escape saves, Escape closes this window. It comes here only
  // when no control took it first: a list that is open closes on it, and only the list.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

void BookletWindow::fillPrinters() {
  questions_->askForPrinters();
  showAsking();
}

// Nothing is printed while the scheduler has yet to say what the printer can do.
void BookletWindow::showAsking() {
  lblStatus->setText(kAsking);
  cmdPrint->setEnabled(false);
  cmdTestSheet->setEnabled(false);
}

bool BookletWindow::isAskingScheduler() const { return questions_->asking(); }

void BookletWindow::printersAnswered(const printing::PrinterList& list) {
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
    printerDescribed(printer, chosenPaper(), {cboPrinter->currentText(), {}, {}, {}, {}});
    return;
  }
  // The printer is asked again each time it is chosen: it may have gained what it lacked.
  questions_->askAbout(printer, chosenPaper());
  showAsking();
}

void BookletWindow::printerDescribed(const QString& printer, const QString& paper,
                                     const PrinterFacts& facts) {
  if (printer != chosenPrinter() || paper != chosenPaper()) return;
  // A job's settings stay as they are while it runs.
  if (busy_) {
    describedWhileBusy_ = Description{printer, paper, facts};
    return;
  }
  facts_ = facts;
  cboPaper->setItemText(0, facts_.error.isEmpty() && chosenPaper().isEmpty()
                               ? QStringLiteral("The printer's paper (%1)").arg(facts_.paperName)
                               : QStringLiteral("The printer's paper"));
  enablePrinting();
  // Automatic two-sided printing only where the printer turns the sheets itself, on
  // whichever edge it offers.
  const bool twoSided = facts_.duplex.any();
  auto* twoSidedItems = qobject_cast<QStandardItemModel*>(cboTwoSided->model());
  if (twoSidedItems) twoSidedItems->item(0)->setEnabled(twoSided);
  // A printer newly chosen, or one that can do more or less than before, starts at what it
  // can do and the overrides kept for it; the user's choices stay otherwise.
  if (!twoSided || printer != describedPrinter_ || facts_.duplex != describedDuplex_) {
    cboTwoSided->setCurrentIndex(twoSided ? 0 : 1);
    if (const auto duplex = booklet::chooseDuplex(facts_.duplex)) {
      cboTurnOn->setCurrentIndex(duplex->edge == booklet::Edge::Short ? 0 : 1);
      chkTurnBacks->setChecked(duplex->turnBacks);
    } else {
      cboTurnOn->setCurrentIndex(0);
      chkTurnBacks->setChecked(false);
    }
    backsReversed_ = booklet::backsReversedByDefault(facts_.stacking);
    if (twoSided) applyOverrides();
  }
  enableTurning();
  describedPrinter_ = printer;
  describedDuplex_ = facts_.duplex;
  // Why nothing can be printed, in full: the closed printer list shows only its start. What a
  // job that ended meanwhile said stays, unless the printer cannot print.
  if (!facts_.error.isEmpty() || lblStatus->text() == kAsking) lblStatus->setText(facts_.error);
  measureRows();
  schedulePreview();
}

bool BookletWindow::backsTurned() const {
  return cboTwoSided->currentIndex() == 0 && chkTurnBacks->isChecked();
}

void BookletWindow::enableTurning() {
  // The edge and the backs' turning are the printer's to follow: with Manual, the user turns
  // the stack, as the question between the passes says, and the backs print as they are.
  const bool automatic = cboTwoSided->currentIndex() == 0;
  cboTurnOn->setEnabled(automatic && !busy_);
  chkTurnBacks->setEnabled(automatic && !busy_);
}

void BookletWindow::rememberOverrides() {
  const QString printer = chosenPrinter();
  const auto offered = booklet::chooseDuplex(facts_.duplex);
  if (printer.isEmpty() || !offered) return;
  const booklet::Edge edge =
      cboTurnOn->currentIndex() == 0 ? booklet::Edge::Short : booklet::Edge::Long;
  QSettings settings;
  // Only a choice unlike the printer's own is an override; one set back is forgotten.
  const auto keep = [&](const char* setting, bool chosen, bool byDefault) {
    if (chosen == byDefault) {
      settings.remove(overrideKey(printer, setting));
    } else {
      settings.setValue(overrideKey(printer, setting), chosen);
    }
  };
  keep("longEdge", edge == booklet::Edge::Long, offered->edge == booklet::Edge::Long);
  keep("turnBacks", chkTurnBacks->isChecked(),
       booklet::chooseDuplex(facts_.duplex, edge)->turnBacks);
}

void BookletWindow::applyOverrides() {
  const QSettings settings;
  const QString printer = chosenPrinter();
  if (const QVariant longEdge = settings.value(overrideKey(printer, "longEdge"));
      longEdge.isValid()) {
    cboTurnOn->setCurrentIndex(longEdge.toBool() ? 1 : 0);
  }
  if (const QVariant turnBacks = settings.value(overrideKey(printer, "turnBacks"));
      turnBacks.isValid()) {
    chkTurnBacks->setChecked(turnBacks.toBool());
  }
}

void BookletWindow::measureRows() {
  // Rows wrap as the chosen paper prints them; the book is laid out again only when their
  // column's width changes.
  std::optional<double> room;
  std::shared_ptr<const booklet::RowMeasure> measure;
  if (chkWrap->isChecked()) {
    const auto rows = printing::rowMeasureOn(pageArea(), spnGutter->value());
    room = rows->room();
    measure = rows;
  }
  if (room == wrapRoom_) return;
  wrapRoom_ = room;
  if (wrapChanged_) wrapChanged_(std::move(measure));
}

printing::PageArea BookletWindow::pageArea() const {
  if (facts_.error.isEmpty()) return facts_.area;
  const QString paper = chosenPaper();
  return *printing::paperNamed(paper.isEmpty() ? "A4" : paper.toStdString());
}

long long BookletWindow::sheetCount() const { return booklet::sheetCount(book_.pageCount()); }

void BookletWindow::bookChanged() {
  // What a job made of another book is no news about this one.
  if (!busy_ && source_.bookFilePath() != book_.bookFilePath() && lblStatus->text() != kAsking) {
    lblStatus->setText(facts_.error);
  }
  book_ = source_;
  ++bookVersion_;
  printOrder_ = booklet::sheetSideOrder(book_.pageCount(), booklet::Sides::All, false,
                                        book_.sheetsPerSignature());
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
  pagesShown_.clear();
  for (const long long page : pagesOfSheet(sheet_)) pagesShown_ << int(page);
  namePreview();
  schedulePreview();
}

void BookletWindow::namePreview() {
  // A screen reader reads each picture by what it shows: "Sheet 3, front: pages 98 and 7".
  const std::vector<long long> pages = pagesOfSheet(sheet_);
  for (int i = 0; i < 2; ++i) {
    QLabel* picture = i == 0 ? lblFront : lblBack;
    if (pages.empty()) {
      picture->setAccessibleName({});
      continue;
    }
    const booklet::SheetSidePages side = booklet::asBound(
        booklet::sheetSidePages(pages[i], book_.pageCount(), book_.sheetsPerSignature()),
        binding());
    picture->setAccessibleName(QStringLiteral("Sheet %1, %2: pages %3 and %4")
                                   .arg(sheet_)
                                   .arg(i == 0 ? QStringLiteral("front") : QStringLiteral("back"))
                                   .arg(side.left)
                                   .arg(side.right));
  }
}

std::vector<long long> BookletWindow::pagesOfSheet(long long sheet) const {
  const auto front = static_cast<std::size_t>(2 * (sheet - 1));
  if (sheet < 1 || front + 1 >= printOrder_.size()) return {};
  return {printOrder_[front], printOrder_[front + 1]};
}

QList<QImage> BookletWindow::sheetImages(long long sheet, double dpi) {
  const std::vector<long long> pages = pagesOfSheet(sheet);
  if (pages.empty()) return {};
  return sheet_picture::render(
      sheet_picture::pdfOf(book_, pages, pageArea(), binding(), backsTurned()), dpi);
}

void BookletWindow::schedulePreview() {
  // The changes of one turn of the event loop (a new book, its sheet count, the printer's
  // paper) make one picture, drawn once the window is there to show it.
  if (previewDue_) return;
  previewDue_ = true;
  QTimer::singleShot(0, this, [this] {
    previewDue_ = false;
    if (isVisible()) renderPreview();
  });
}

void BookletWindow::renderPreview() {
  const std::vector<long long> pages = pagesOfSheet(sheet_);
  if (pages.empty()) {
    previewShown_ = ++previewAskedFor_;
    lblFront->setPixmap({});
    lblBack->setPixmap({});
    lblFront->setText(QStringLiteral("No book is loaded."));
    emit previewShown();
    return;
  }
  const printing::PageArea area = pageArea();
  double dpi = toolkit::logicalDpi(this);
  if (chkFit->isChecked()) {
    // Both sides, each under its caption, fit the visible part of the preview.
    const QSize room =
        scrPreview->viewport()->size() - QSize(24, 24 + 2 * fontMetrics().height() + 24);
    const double byWidth = room.width() * 72.0 / area.width;
    const double byHeight = room.height() * 72.0 / (2 * area.height);
    dpi = std::max(8.0, std::min(byWidth, byHeight));
  }
  // A binding the paper cannot take is refused when the sheets are printed; the preview
  // shows them without it meanwhile, and says so as soon as it is chosen.
  booklet::Binding shown = binding();
  const auto refusal = printing::bindingRefusal(printing::frameOf(area), shown);
  if (refusal) {
    shown = {.boundEdge = shown.boundEdge};
    lblBindingRefused->setText(
        refusalText(*refusal) +
        QStringLiteral(" The preview shows the sheets without gutter and creep."));
  }
  lblBindingRefused->setVisible(refusal.has_value());
  const bool turned = backsTurned();
  lblBackCaption->setText(turned ? QStringLiteral("Back, turned for the long edge")
                                 : QStringLiteral("Back"));
  previewAskedFor_ = renderer_->render(
      {book_, bookVersion_, pages, area, shown, turned, dpi * devicePixelRatioF()});
}

void BookletWindow::previewRendered(std::uint64_t number, const QList<QImage>& pictures) {
  if (number != previewAskedFor_) return;
  previewShown_ = number;
  const double ratio = devicePixelRatioF();
  for (int i = 0; i < 2; ++i) {
    QLabel* picture = i == 0 ? lblFront : lblBack;
    if (i >= pictures.size()) {
      picture->setText(QStringLiteral("The sheet could not be drawn."));
      continue;
    }
    QPixmap pixmap = QPixmap::fromImage(pictures[i]);
    pixmap.setDevicePixelRatio(ratio);
    picture->setPixmap(pixmap);
  }
  emit previewShown();
}

bool BookletWindow::eventFilter(QObject* watched, QEvent* event) {
  // A preview fitted to the window is drawn again for the room it has now.
  if (watched == scrPreview->viewport() && event->type() == QEvent::Resize && chkFit->isChecked()) {
    schedulePreview();
  }
  return QWidget::eventFilter(watched, event);
}

void BookletWindow::showEvent(QShowEvent* event) {
  // Printers come and go: the list is asked for again whenever the window is shown.
  if (!event->spontaneous() && !busy_) fillPrinters();
  schedulePreview();
  QWidget::showEvent(event);
}

void BookletWindow::closeEvent(QCloseEvent* event) {
  // A document half made is cancelled first, once the user says so (Escape too asks); the
  // window closes once it is abandoned.
  if (busy_) {
    const bool saving = running_ && running_->pass == Pass::Pdf;
    if (closeWhenDone_ ||
        !dialogs_.askOkCancel(this,
                              saving ? QStringLiteral("The PDF is being saved. Cancel it and close "
                                                      "this window?")
                                     : QStringLiteral("The booklet is being printed. Cancel it and "
                                                      "close this window?"),
                              {}, toolkit::kExclamation, toolkit::DefaultAnswer::Cancel)) {
      event->ignore();
      return;
    }
    // The job may have ended while the question was open: nothing is left to cancel, and
    // no end is left to wait for.
    if (!busy_) {
      event->accept();
      return;
    }
    runner_->cancel();
    closeWhenDone_ = true;
    event->ignore();
    return;
  }
  event->accept();
}

QString BookletWindow::title() const {
  return QFileInfo(QString::fromStdString(book_.bookFilePath())).fileName();
}

std::optional<booklet::BookletChoice> BookletWindow::choiceOrSay(booklet::Sides sides) {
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
  if (const auto refusal =
          printing::bindingRefusal(printing::frameOf(pageArea()), binding())) {
    dialogs_.showMessage(this, refusalText(*refusal), {}, toolkit::kExclamation);
    return std::nullopt;
  }
  return booklet::BookletChoice{sides, false, std::get<std::optional<booklet::SheetRange>>(range),
                                book_.sheetsPerSignature(), binding()};
}

booklet::Binding BookletWindow::binding() const {
  return {spnGutter->value(), spnCreep->value(), chkMarks->isChecked(),
          cboBinding->currentIndex() == 1 ? booklet::BoundEdge::Right : booklet::BoundEdge::Left};
}

bool BookletWindow::canPrint() const {
  return !busy_ && !layingOut_ && !questions_->asking() && !chosenPrinter().isEmpty() &&
         facts_.error.isEmpty();
}

void BookletWindow::enablePrinting() {
  cmdPrint->setEnabled(canPrint());
  cmdTestSheet->setEnabled(canPrint());
}

void BookletWindow::setLayingOut(bool layingOut) {
  layingOut_ = layingOut;
  enablePrinting();
  cmdSavePdf->setEnabled(!busy_ && !layingOut_);
  if (busy_) return;
  lblProgress->setText(layingOut ? QStringLiteral("Laying the book out again…") : QString());
  lblProgress->setVisible(layingOut);
  if (!layingOut && saveWhenLaidOut_) {
    // Once the main window has handed over the book it has laid out.
    QTimer::singleShot(0, this, [this, target = *std::exchange(saveWhenLaidOut_, std::nullopt)] {
      if (!isVisible()) return;
      if (target.isEmpty()) {
        saveAsPdf();
      } else {
        saveTo(target);
      }
    });
  }
}

void BookletWindow::showJobProgress(bool shown) {
  for (QWidget* progress :
       std::initializer_list<QWidget*>{lblProgress, barProgress, cmdCancelJob}) {
    progress->setVisible(shown);
  }
}

void BookletWindow::setBusy(bool busy) {
  // The control the job was started from has the focus again when it ends, rather than the
  // first one left enabled while the settings waited.
  if (busy && !busy_) focusBeforeJob_ = focusWidget();
  busy_ = busy;
  for (QWidget* control : std::initializer_list<QWidget*>{
           cboPrinter, spnCopies, cboTwoSided, cboPaper, spnSheetsPerSignature, spnGutter, spnCreep,
           chkMarks, chkWrap, cboBinding, txtSheets, cmdSavePdf, cmdClose}) {
    control->setEnabled(!busy);
  }
  enableTurning();
  enablePrinting();
  showJobProgress(busy);
  if (!busy && focusBeforeJob_) {
    if (focusBeforeJob_->isEnabled()) focusBeforeJob_->setFocus();
    focusBeforeJob_ = nullptr;
  }
}

void BookletWindow::startJob(Running running, std::unique_ptr<printing::DocumentJob> job,
                             BookletJobRunner::PrinterMaker printer) {
  setBusy(true);
  // What the job before came to is no longer the news.
  lblStatus->clear();
  const int sides = job->sheetSides();
  barProgress->setRange(0, sides);
  barProgress->setValue(0);
  lblProgress->setText(QStringLiteral("Making sheet side 1 of %1").arg(sides));
  running_ = std::move(running);
  runner_->start(std::move(job), std::move(printer));
}

void BookletWindow::jobFinished(const printing::DocumentJob& job,
                                const printing::BookletJobResult& result) {
  const Running running = *running_;
  running_.reset();
  // The job has stopped: what it came to, said next, may wait for an answer, and no progress
  // or Cancel stands behind it meanwhile. Before the backs the window stays busy, and the
  // progress line shows again with them.
  showJobProgress(false);
  if (running.pass == Pass::Pdf) {
    reportSave(running, result);
  } else if (!running.testSheet.isEmpty() && result.done()) {
    reportTestSheet(running, result);
  } else {
    reportPrintPass(running.pass, running.target, result);
  }
  if (running.pass == Pass::Fronts && result.done() && !closeWhenDone_) {
    askForTheBacks(job, running);
  } else {
    endOperation();
  }
}

void BookletWindow::endOperation() {
  setBusy(false);
  if (describedWhileBusy_) {
    const Description described = *describedWhileBusy_;
    describedWhileBusy_.reset();
    printerDescribed(described.printer, described.paper, described.facts);
  }
  emit jobEnded();
  if (closeWhenDone_) {
    closeWhenDone_ = false;
    close();
  }
}

void BookletWindow::sayNotPrinted(Pass pass, const QString& why) {
  const QString said = pass == Pass::Backs
                           ? QStringLiteral("The fronts were printed; the backs were not: %1.")
                           : QStringLiteral("Nothing was printed: %1.");
  dialogs_.showMessage(this, said.arg(why), {}, toolkit::kExclamation);
}

BookletJobRunner::PrinterMaker BookletWindow::printerFor(
    Pass pass, const QString& printerName, const QString& title, int copies,
    std::function<bool(long long index)> isBack) {
  const printing::JobOptions options{
      copies, pass == Pass::Whole,
      cboTurnOn->currentIndex() == 0 ? booklet::Edge::Short : booklet::Edge::Long};
  // Only a sheet printed on both sides at once has backs the printer turns.
  const bool turned = pass == Pass::Whole && backsTurned();
  // Made on the job's thread: the scheduler is asked for the printer and the job there.
  return [targets = targets_, printerName, paper = chosenPaper(), title, options, turned,
          isBack = std::move(isBack)] {
    std::unique_ptr<printing::Printer> printer =
        targets->startJob(printerName, paper, title, options);
    if (turned) turnBacks(*printer, isBack);
    return printer;
  };
}

void BookletWindow::startPrintPass(Pass pass, const QString& printerName, booklet::Book book,
                                   const booklet::BookletChoice& choice) {
  auto job = std::make_unique<printing::BookletJob>(std::move(book), choice);
  auto printer = printerFor(pass, printerName, title(), spnCopies->value(),
                            [pages = job->pages()](long long i) {
                              return booklet::isBackSide(pages[std::size_t(i)]);
                            });
  startJob({pass, printerName, {}, choice, {}}, std::move(job), std::move(printer));
}

void BookletWindow::printTestSheet() {
  if (!canPrint()) return;
  const bool automatic = cboTwoSided->currentIndex() == 0;
  startTestSheetPass(automatic ? Pass::Whole : Pass::Fronts, chosenPrinter(), false);
}

void BookletWindow::startTestSheetPass(Pass pass, const QString& printerName, bool reversed) {
  const booklet::Sides sides = pass == Pass::Whole    ? booklet::Sides::All
                               : pass == Pass::Fronts ? booklet::Sides::Fronts
                                                      : booklet::Sides::Backs;
  const bool whole = pass == Pass::Whole;
  const auto edge = cboTurnOn->currentIndex() == 0 ? booklet::Edge::Short : booklet::Edge::Long;
  auto job = std::make_unique<printing::TestSheetJob>(
      printing::testSheetSides(sides, reversed),
      printing::testSheetSettings(sides, reversed, whole ? std::optional(edge) : std::nullopt,
                                  whole && backsTurned()));
  // One copy: a test sheet settles the settings, whatever number of booklets follows.
  auto printer = printerFor(pass, printerName, QStringLiteral("Foliora test sheet"), 1,
                            [sides = job->sides()](long long i) {
                              return sides[std::size_t(i)].back;
                            });
  Running running{pass, printerName, {}, {}, {}};
  running.testSheet = job->settings();
  startJob(std::move(running), std::move(job), std::move(printer));
}

void BookletWindow::reportPrintPass(Pass pass, const QString& printer,
                                    const printing::BookletJobResult& result) {
  using Outcome = printing::BookletJobResult::Outcome;
  if (result.outcome == Outcome::Cancelled) {
    lblStatus->setText(pass == Pass::Backs
                           ? QStringLiteral("Cancelled: the fronts were printed; the backs were not.")
                           : QStringLiteral("Cancelled: nothing was printed."));
    return;
  }
  if (!result.done()) return sayNotPrinted(pass, result.reason);
  QString said =
      QStringLiteral("%1 sent to \"%2\".").arg(sheetSidesWere(result.sheetSidesSent), printer);
  for (const QString& sentence : result.said()) said += QLatin1Char(' ') + sentence + QLatin1Char('.');
  lblStatus->setText(said);
  if (!result.note.isEmpty()) {
    dialogs_.showMessage(this, result.note + QLatin1Char('.'), {}, toolkit::kExclamation);
  }
}

void BookletWindow::reportTestSheet(const Running& running,
                                     const printing::BookletJobResult& result) {
  QString said;
  if (running.pass == Pass::Whole) {
    said = QStringLiteral(
               "The test sheet was sent to \"%1\": %2. Where its back's arrows point down while "
               "the front's point up, change \"Turn the backs\" and print it again.")
               .arg(running.target, running.testSheet);
  } else if (running.pass == Pass::Fronts) {
    said = QStringLiteral("The fronts of the test sheets were sent to \"%1\".").arg(running.target);
  } else {
    said = QStringLiteral(
               "The backs of the test sheets were sent to \"%1\". Sheet 1's back belongs on "
               "sheet 1's front; where it came out on sheet 2's, print the backs in reverse "
               "order.")
               .arg(running.target);
  }
  lblStatus->setText(said);
  if (!result.note.isEmpty()) {
    dialogs_.showMessage(this, result.note + QLatin1Char('.'), {}, toolkit::kExclamation);
  }
}

void BookletWindow::askForTheBacks(const printing::DocumentJob& fronts, const Running& running) {
  // Still busy while the stack is turned, so that the book is not laid out again between
  // the fronts and the backs: the backs are made from the book the fronts were made from.
  const bool turned = bookletDialogs_.askToPrintBacks(this, turnTheStack(facts_.stacking),
                                                      facts_.stacking, backsReversed_);
  if (!turned) {
    lblStatus->setText(QStringLiteral("The fronts were printed; the backs were not."));
    return endOperation();
  }
  if (!running.testSheet.isEmpty()) {
    return startTestSheetPass(Pass::Backs, running.target, backsReversed_);
  }
  const auto& book = static_cast<const printing::BookletJob&>(fronts).book();
  if (book.changedOnDisk()) {
    sayNotPrinted(Pass::Backs,
                  QStringLiteral("\"%1\" changed after the fronts were printed")
                      .arg(QString::fromStdString(book.bookFilePath())));
    return endOperation();
  }
  booklet::BookletChoice backs = running.choice;
  backs.sides = booklet::Sides::Backs;
  backs.reversed = backsReversed_;
  startPrintPass(Pass::Backs, running.target, book, backs);
}

void BookletWindow::print() {
  if (busy_) return;
  const QString printer = chosenPrinter();
  if (printer.isEmpty()) return;
  const bool automatic = cboTwoSided->currentIndex() == 0;
  const auto choice = choiceOrSay(automatic ? booklet::Sides::All : booklet::Sides::Fronts);
  if (!choice) return;
  startPrintPass(automatic ? Pass::Whole : Pass::Fronts, printer, book_, *choice);
}

void BookletWindow::saveAsPdf() {
  if (busy_) return;
  // Asked for from the main window's menu while the book is laid out again: the file is asked
  // for once it is done.
  if (layingOut_) {
    saveWhenLaidOut_ = QString();
    return;
  }
  if (!choiceOrSay(booklet::Sides::All)) return;
  const QFileInfo bookFile(QString::fromStdString(book_.bookFilePath()));
  const QString proposed =
      bookFile.dir().filePath(bookFile.completeBaseName() + QStringLiteral(".pdf"));
  const auto chosen = bookletDialogs_.chooseFileToSave(this, proposed);
  if (chosen) saveTo(*chosen);
}

void BookletWindow::saveTo(const QString& target) {
  if (busy_) return;
  // A layout begun while the file was chosen (a printer's paper came meanwhile) is waited
  // for: the PDF is made from the book as it is about to be.
  if (layingOut_) {
    saveWhenLaidOut_ = target;
    return;
  }
  const auto choice = choiceOrSay(booklet::Sides::All);
  if (!choice) return;
  const auto sayNotSaved = [&](const QString& why) {
    dialogs_.showMessage(this, QStringLiteral("The PDF was not saved: %1.").arg(why), {},
                         toolkit::kExclamation);
  };
  if (const auto refusal = textfile::checkPdfTarget(book_.bookFilePath(), target.toStdString())) {
    return sayNotSaved(QString::fromStdString(*refusal));
  }
  auto file = std::make_unique<printing::PdfFileSink>(target);
  if (!file->isOpen()) return sayNotSaved(file->errorString());
  // Where an earlier, cut-off write left the old content, as foliora-print says it.
  const QString notice = QString::fromStdString(file->notice());
  auto printer = std::make_unique<printing::PdfPrinter>(std::move(file), pageArea(), title());
  auto job = std::make_unique<printing::BookletJob>(book_, *choice);
  if (backsTurned()) {
    turnBacks(*printer, [pages = job->pages()](long long i) {
      return booklet::isBackSide(pages[std::size_t(i)]);
    });
  }
  auto held = std::make_shared<std::unique_ptr<printing::Printer>>(std::move(printer));
  startJob({Pass::Pdf, target, notice, *choice, {}}, std::move(job),
           [held] { return std::move(*held); });
}

void BookletWindow::reportSave(const Running& running, const printing::BookletJobResult& result) {
  using Outcome = printing::BookletJobResult::Outcome;
  if (result.outcome == Outcome::Cancelled) {
    lblStatus->setText(QStringLiteral("Cancelled: no PDF was saved."));
    return;
  }
  if (!result.done()) {
    dialogs_.showMessage(this, QStringLiteral("The PDF was not saved: %1.").arg(result.reason), {},
                         toolkit::kExclamation);
    return;
  }
  QString said = QStringLiteral("%1 saved in \"%2\".")
                     .arg(sheetSidesWere(result.sheetSidesSent), running.target);
  for (const QString& sentence : result.said()) said += QLatin1Char(' ') + sentence + QLatin1Char('.');
  if (!running.notice.isEmpty()) said += QLatin1Char(' ') + running.notice;
  lblStatus->setText(said);
}
