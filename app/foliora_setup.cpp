#include "app/foliora_setup.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QShortcut>
#include <QPushButton>

#include "about/about_box.h"
#include "app/book_lines_model.h"
#include "app/book_relayout.h"
#include "app/main_window_keys.h"
#include "printing/losses.h"
#include "printing/printer.h"
#include "printing/system_printer.h"
#include "textfile/entry_text.h"
#include "textfile/program_files.h"
#include "textfile/user_file_writer.h"
#include "toolkit/activation_tracker.h"
#include "toolkit/dialogs.h"
#include "toolkit/list_rows.h"
#include "toolkit/row_direction_delegate.h"
#include "toolkit/twips.h"
#include "toolkit/uniform_list_view.h"
#include "toolkit/window_keys_first.h"
#include "toolkit/window_setup.h"

namespace {

constexpr int kInsideLeft = 3165;
constexpr int kInsideTop = 2310;
constexpr int kInsideWidth = 14940;
constexpr int kInsideHeight = 9315;

// The label whose font is the default print font.
const char kPrintFontName[] = "Courier New";
constexpr double kPrintFontSize = 8.25;

}  // namespace

FolioraSetup::FolioraSetup(toolkit::Dialogs& dialogs, const toolkit::Clock& clock,
                           PrinterFactory printers, BookletWindow::Services booklet,
                           QWidget* parent)
    : QMainWindow(parent),
      dialogs_(dialogs),
      clock_(clock),
      printers_(printers ? std::move(printers)
                         : [] { return std::make_unique<printing::SystemPrinter>(); }),
      bookLines_(new BookLinesModel(book_, this)),
      Dir1_(QDir::currentPath()),
      FolioraTextEdit_([this] {
        return new TextEditWindow(kBookTextEditor, dialogs_, clock_, {}, [this] {
          if (LoadFile()) PagesShow();
        });
      }),
      FolioraHelpEdit_([this] {
        // Saves go to the start directory, never into the installed files.
        auto* editor =
            new TextEditWindow(kHelpEditor, dialogs_, clock_, [this] { return helpFilePath(); });
        editor->setTextSource([this] { return helpTextPath(); });
        return editor;
      }),
      FolioraHelp_([this] {
        return new FolioraHelp(
            dialogs_,
            [this] {
              return textfile::programFilePlaces(txtThisPath_,
                                                 QString::fromLatin1(textfile::kHelpFileName));
            },
            [this] { FolioraHelpEdit_.show(); });
      }),
      FolioraBooklet_([this, booklet] {
        auto* window = new BookletWindow(book_, dialogs_, booklet, [this](int sheets) {
          setSheetsPerSignature(sheets);
          FolioraBooklet_.window().bookChanged();
        });
        window->setWrapChanged([this](std::shared_ptr<const booklet::RowMeasure> measure) {
          setRowMeasure(std::move(measure));
        });
        window->setLayingOut(relayout_->busy());
        // A book changed while it was printed is laid out again once the job has let go.
        connect(window, &BookletWindow::jobEnded, this, [this] { bookFileChanged(); });
        return window;
      }) {
  setObjectName(QStringLiteral("FolioraSetup"));
  buildControls();
  buildMenu();
  giveKeys();
  toolkit::keepWindowKeysFirst(this);
  placeWindow();
  // A text file dropped on the window is opened as a book; the two fields take no drops
  // of their own.
  setAcceptDrops(true);
  txtBookTextFile->setAcceptDrops(false);
  txtThisPage->setAcceptDrops(false);
  toolkit::ActivationTracker::instance().track(this, [this] { activate(); });
  relayout_ =
      new BookRelayout([this](BookRelayout::Result result) { relaidOut(std::move(result)); }, this);
  bookWatcher_ = new QFileSystemWatcher(this);
  connect(bookWatcher_, &QFileSystemWatcher::fileChanged, this, [this] { bookFileChanged(); });
}

FolioraSetup::~FolioraSetup() = default;

void FolioraSetup::buildControls() {
  QWidget* inside = toolkit::setUpFixedWindow(this, QStringLiteral("Foliora"), kInsideWidth,
                                              kInsideHeight);
  const QFont listFont = toolkit::namedFont(QString::fromLatin1(kPrintFontName), kPrintFontSize);

  txtBookTextFile = new QLineEdit(inside);
  txtBookTextFile->setObjectName(QStringLiteral("txtBookTextFile"));
  txtBookTextFile->setReadOnly(true);
  txtBookTextFile->setToolTip(QStringLiteral("Currently Loaded Text File"));
  QPalette scrollBarColours = txtBookTextFile->palette();
  scrollBarColours.setColor(QPalette::Base, scrollBarColours.color(QPalette::Button));
  txtBookTextFile->setPalette(scrollBarColours);
  toolkit::placeInTwips(txtBookTextFile, 0, 0, 7695, 285);
  txtBookTextFile->setAccessibleName(txtBookTextFile->toolTip());

  // A book of page breaks has tens of millions of rows: the list keeps nothing per row.
  LstText = new UniformListView(inside);
  LstText->setObjectName(QStringLiteral("LstText"));
  LstText->setModel(bookLines_);
  LstText->setItemDelegate(new toolkit::RowDirectionDelegate(LstText));
  LstText->setFont(listFont);
  LstText->setToolTip(QStringLiteral("Displays unformated text"));
  LstText->setAccessibleName(LstText->toolTip());
  toolkit::placeInTwips(LstText, 0, 240, 7695, 1320);

  Label1 = new QLabel(QStringLiteral("Current Page"), inside);
  Label1->setObjectName(QStringLiteral("Label1"));
  toolkit::placeInTwips(Label1, 8040, 600, 975, 255);
  // Where the toolkit's font needs more room than the design gave the caption, it grows
  // leftward into the free space, keeping its right edge beside "<".
  const int captionWidth = Label1->sizeHint().width();
  if (captionWidth > Label1->width()) {
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label1->setGeometry(Label1->geometry().adjusted(Label1->width() - captionWidth, 0, 0, 0));
  }

  cmdPreviousPage = new QPushButton(QStringLiteral("<"), inside);
  cmdPreviousPage->setObjectName(QStringLiteral("cmdPreviousPage"));
  cmdPreviousPage->setToolTip(QStringLiteral("Click to change page down"));
  // A screen reader would read the caption as a symbol.
  cmdPreviousPage->setAccessibleName(QStringLiteral("Previous page"));
  toolkit::placeInTwips(cmdPreviousPage, 9240, 600, 255, 255);

  txtThisPage = new QLineEdit(QString::fromStdString(book_.pageField()), inside);
  txtThisPage->setObjectName(QStringLiteral("txtThisPage"));
  txtThisPage->setAlignment(Qt::AlignCenter);
  txtThisPage->setToolTip(
      QStringLiteral("Sets page to load for viewing and printing, click to change page"));
  toolkit::placeInTwips(txtThisPage, 9480, 600, 375, 285);
  txtThisPage->setAccessibleName(Label1->text());
  Label1->setBuddy(txtThisPage);
  // A book of thousands of pages needs four digits in a field sized for two or three.
  toolkit::keepTextInView(txtThisPage, 5);

  cmdNextPage = new QPushButton(QStringLiteral(">"), inside);
  cmdNextPage->setObjectName(QStringLiteral("cmdNextPage"));
  cmdNextPage->setToolTip(QStringLiteral("Click to change page up"));
  cmdNextPage->setAccessibleName(QStringLiteral("Next page"));
  toolkit::placeInTwips(cmdNextPage, 9840, 600, 255, 255);

  const std::array<const char*, 2> pageTips = {"Left hand Page", "Right hand Page"};
  const std::array<int, 2> pageLefts = {0, 7440};
  for (int side = 0; side < 2; ++side) {
    lstPages[side] = new QListWidget(inside);
    lstPages[side]->setObjectName(QStringLiteral("lstPages(%1)").arg(side));
    lstPages[side]->setFont(listFont);
    lstPages[side]->setUniformItemSizes(true);
    lstPages[side]->setItemDelegate(new toolkit::RowDirectionDelegate(lstPages[side]));
    lstPages[side]->setToolTip(QString::fromLatin1(pageTips[side]));
    lstPages[side]->setAccessibleName(lstPages[side]->toolTip());
    toolkit::placeInTwips(lstPages[side], pageLefts[side], 1560, 7450, 7620);
  }

  // The path field overlaps the top of the book line list; drawn above it, the descenders
  // of a long path stay visible.
  txtBookTextFile->raise();

  for (QPushButton* button : {cmdPreviousPage, cmdNextPage}) {
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::StrongFocus);
  }
  connect(cmdNextPage, &QPushButton::clicked, this, &FolioraSetup::nextPage);
  connect(cmdPreviousPage, &QPushButton::clicked, this, &FolioraSetup::previousPage);
  connect(txtThisPage, &QLineEdit::textEdited, this,
          [this](const QString& text) { book_.setPageField(text.toStdString()); });
  // Enter applies the typed page as a click in the field does, for whoever types it.
  connect(txtThisPage, &QLineEdit::returnPressed, this, &FolioraSetup::applyTypedPage);
  txtThisPage->installEventFilter(this);

  // The Tab key walks the path, the book lines, the left page, the page field, the right
  // page, ">" and then "<".
  QWidget* order[] = {txtBookTextFile, LstText,     lstPages[0],    txtThisPage,
                      lstPages[1],     cmdNextPage, cmdPreviousPage};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
}

void FolioraSetup::buildMenu() {
  const auto addEntry = [this](const char* name, const char* caption,
                               void (FolioraSetup::*handler)()) {
    QAction* action = menuBar()->addAction(QString::fromUtf8(caption));
    action->setObjectName(QString::fromLatin1(name));
    connect(action, &QAction::triggered, this, handler);
    return action;
  };
  // Each entry has an access key (Alt and the underlined letter) of its own.
  mnuLoadTextFile = addEntry("mnuLoadTextFile", "&Load Text File", &FolioraSetup::loadTextFile);
  mnuPrintPages = addEntry("mnuPrintPages", "&Print This Page", &FolioraSetup::printThisPage);
  mnuPrintBooklet = addEntry("mnuPrintBooklet", "Print &Booklet…", &FolioraSetup::printBooklet);
  mnuSaveAsPdf = addEntry("mnuSaveAsPdf", "&Save as PDF…", &FolioraSetup::saveAsPdf);
  mnuEditPages = addEntry("mnuEditPages", "&Edit Pages", &FolioraSetup::editPages);
  mnuHelp = addEntry("mnuHelp", "&Help", &FolioraSetup::showHelp);
  mnuAbout = addEntry("mnuAbout", "&About", &FolioraSetup::showAbout);
  // Last, so that the design's entries keep their places.
  mnuRecent = menuBar()->addMenu(QStringLiteral("&Recent"));
  mnuRecent->setObjectName(QStringLiteral("mnuRecent"));
  connect(mnuRecent, &QMenu::aboutToShow, this, &FolioraSetup::fillRecentMenu);
  fillRecentMenu();

  // Quitting is closing the window: unsaved typing is asked about first.
  mnuQuit = new QAction(QStringLiteral("Quit"), this);
  mnuQuit->setObjectName(QStringLiteral("mnuQuit"));
  addAction(mnuQuit);
  connect(mnuQuit, &QAction::triggered, this, &QWidget::close);
}

void FolioraSetup::giveKeys() {
  for (const CommandKeys& command : kMainWindowKeys) {
    QList<QKeySequence> keys;
    QStringList names;
    for (const char* key : {command.key, command.other}) {
      if (!key) continue;
      keys << QKeySequence::fromString(QString::fromLatin1(key), QKeySequence::PortableText);
      names << keys.last().toString(QKeySequence::NativeText);
    }
    const QString named = names.join(tr(" or "));
    const QString name = QString::fromLatin1(command.command);
    if (auto* action = findChild<QAction*>(name)) {
      action->setShortcuts(keys);
      // The caption as it reads, without its access key's mark.
      action->setToolTip(action->iconText() + QStringLiteral(" (") + named + QLatin1Char(')'));
    } else if (auto* button = findChild<QPushButton*>(name)) {
      for (const QKeySequence& key : keys) {
        connect(new QShortcut(key, this), &QShortcut::activated, button, &QPushButton::click);
      }
      button->setToolTip(button->toolTip() + QStringLiteral(" (") + named + QLatin1Char(')'));
    }
  }
}

void FolioraSetup::fillRecentMenu() {
  mnuRecent->clear();
  const QStringList books = recentBooks_.books();
  for (const QString& book : books) {
    // An ampersand in a path is shown, not taken as an access key.
    QString caption = book;
    caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
    connect(mnuRecent->addAction(caption), &QAction::triggered, this,
            [this, book] { openRecent(book); });
  }
  if (books.isEmpty()) mnuRecent->addAction(tr("No book opened yet"))->setEnabled(false);
}

void FolioraSetup::openRecent(const QString& path) {
  if (!QFileInfo::exists(path)) {
    recentBooks_.remove(path);
    dialogs_.showMessage(
        this, tr("%1 is no longer there; it was taken off the Recent menu.").arg(path), {},
        toolkit::kExclamation);
    return;
  }
  openBook(path);
}

void FolioraSetup::dragEnterEvent(QDragEnterEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (!urls.isEmpty() && urls.first().isLocalFile()) event->acceptProposedAction();
}

void FolioraSetup::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.isEmpty() || !urls.first().isLocalFile()) return;
  event->acceptProposedAction();
  openBook(urls.first().toLocalFile());
}

void FolioraSetup::placeWindow() {
  // The inside area lies below the caption and the menu bar, so the window's own area
  // grows upward by the menu bar's height.
  const double dpi = toolkit::logicalDpi(this);
  const int menuHeight = menuBar()->sizeHint().height();
  setFixedSize(width(), height() + menuHeight);
  setGeometry(toolkit::twipsToPixels(kInsideLeft, dpi),
              toolkit::twipsToPixels(kInsideTop, dpi) - menuHeight, width(), height());
}

bool FolioraSetup::eventFilter(QObject* watched, QEvent* event) {
  // A click in the page field applies the page typed into it.
  if (watched == txtThisPage && event->type() == QEvent::MouseButtonRelease) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton &&
        txtThisPage->rect().contains(mouse->position().toPoint())) {
      applyTypedPage();
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void FolioraSetup::activate() {
  txtThisPath_ = Dir1_;
  printFont_ = {QString::fromLatin1(kPrintFontName), static_cast<float>(kPrintFontSize)};
}

bool FolioraSetup::LoadFile() {
  if (const auto failure = book_.LoadFile()) {
    reportLoadFailure(*failure);
    return false;
  }
  showBook();
  return true;
}

void FolioraSetup::PagesShow() {
  book_.PagesShow();
  showPages();
}

void FolioraSetup::setSheetsPerSignature(int sheets) {
  book_.setSheetsPerSignature(sheets);
  if (!book_.bookFilePath().empty()) PagesShow();
}

void FolioraSetup::setRowMeasure(std::shared_ptr<const booklet::RowMeasure> measure) {
  book_.setRowMeasure(std::move(measure));
  if (book_.bookFilePath().empty()) return;
  // Every line is measured as it prints, which takes seconds in a book of millions of lines:
  // the book is laid out on a thread of its own, and shown as it was until then.
  relayout_->request({book_.bookFilePath(), book_.rowMeasure(), book_.layoutVersion()});
  if (BookletWindow* booklet = FolioraBooklet_.existing()) booklet->setLayingOut(true);
}

bool FolioraSetup::isLayingOut() const { return relayout_->busy(); }

void FolioraSetup::relaidOut(BookRelayout::Result result) {
  // A book loaded meanwhile, opened or saved, was laid out with the latest measure already.
  if (result.bookVersion == book_.layoutVersion()) {
    if (const auto* failure = std::get_if<booklet::LoadFailure>(&result.layout)) {
      reportLoadFailure(*failure);
    } else {
      book_.adopt(std::get<booklet::Book::Prepared>(std::move(result.layout)));
      showBook();
      PagesShow();
    }
  }
  // Last, so that a save that waited for the layout finds the book as laid out.
  if (BookletWindow* booklet = FolioraBooklet_.existing()) booklet->setLayingOut(false);
}

void FolioraSetup::reportLoadFailure(const booklet::LoadFailure& failure) {
  dialogs_.showMessage(this, QString::fromStdString(failure.message()), {}, toolkit::kExclamation);
}

void FolioraSetup::watchBookFile() {
  if (!bookWatcher_->files().isEmpty()) bookWatcher_->removePaths(bookWatcher_->files());
  if (!book_.bookFilePath().empty()) {
    bookWatcher_->addPath(QString::fromStdString(book_.bookFilePath()));
  }
}

void FolioraSetup::bookFileChanged() {
  // A file replaced by renaming another over it leaves the watch: watch its name again.
  watchBookFile();
  if (reportingChange_ || !book_.changedOnDisk()) return;
  // A booklet being printed abandons itself when its book changes; its pages are not to
  // be laid out again under it.
  if (BookletWindow* booklet = FolioraBooklet_.existing(); booklet && booklet->isBusy()) return;
  const QString path = QString::fromStdString(book_.bookFilePath());
  // A book that can no longer be read stays as it was laid out, without a word: the next
  // command that reads it says why.
  if (book_.LoadFile()) return;
  showBook();
  PagesShow();
  reportingChange_ = true;
  dialogs_.showMessage(
      this, QStringLiteral("\"%1\" was changed by another program and has been laid out again.")
                .arg(path),
      {}, toolkit::kExclamation);
  reportingChange_ = false;
  // What changed while the message was shown is laid out without another word.
  if (book_.changedOnDisk() && !book_.LoadFile()) {
    showBook();
    PagesShow();
  }
}

void FolioraSetup::showBook() {
  watchBookFile();
  txtBookTextFile->setText(QString::fromStdString(book_.bookFilePath()));
  bookLines_->bookChanged();
  if (BookletWindow* booklet = FolioraBooklet_.existing()) booklet->bookChanged();
}

void FolioraSetup::showPages() {
  // Only what changed is written: a command that leaves the page as it was keeps the
  // field's caret and selection and the lists' selected rows.
  const QString page = QString::fromStdString(book_.pageField());
  if (txtThisPage->text() != page) {
    txtThisPage->setText(page);
    // A value too long for the field shows its start, where its sign and first digits are.
    txtThisPage->setCursorPosition(0);
  }
  for (int side = 0; side < 2; ++side) {
    QStringList rows;
    for (const booklet::Entry& entry : book_.pageList(static_cast<booklet::Side>(side))) {
      rows << textfile::entryDisplayText(entry.text());
    }
    toolkit::showRows(lstPages[side], rows);
  }
}

void FolioraSetup::loadTextFile() {
  const auto chosen = dialogs_.chooseFileToOpen(this, QString(), QStringLiteral("*.txt |*.txt"));
  if (chosen) openBook(*chosen);
}

void FolioraSetup::openBook(const QString& path) {
  if (const auto failure = book_.loadBook(path.toStdString())) {
    reportLoadFailure(*failure);
    return;
  }
  showBook();
  PagesShow();
  recentBooks_.add(path);
  reportInterruptedWrite();
}

void FolioraSetup::reportInterruptedWrite() {
  // Said at once: a save killed halfway leaves the book part new, part old.
  const std::string notice = textfile::interruptedWriteNotice(book_.bookFilePath());
  if (!notice.empty()) {
    dialogs_.showMessage(this, QString::fromStdString(notice), {}, toolkit::kExclamation);
  }
}

void FolioraSetup::printThisPage() {
  if (book_.bookFilePath().empty()) {
    dialogs_.showMessage(this, QStringLiteral("No Text File Selected"), QStringLiteral("Error"),
                         toolkit::kExclamation);
    return;
  }
  PagesShow();
  // A page field that holds no number leaves no sheet side to print.
  const printing::SheetSide side = printing::currentSheetSide(book_);
  if (side.left.empty()) return;

  const std::unique_ptr<printing::Printer> printer = printers_();
  const auto reportNothingPrinted = [&] {
    printer->KillDoc();
    dialogs_.showMessage(this, tr("Nothing was printed: %1.").arg(printer->errorString()), {},
                         toolkit::kExclamation);
  };
  if (!printer->errorString().isEmpty()) return reportNothingPrinted();

  if (const int cut = printing::countCutLines(*printer, side, printFont_)) {
    const bool goOn = dialogs_.askOkCancel(
        this,
        cut == 1 ? tr("1 line is wider than its column and will be cut at its edge.")
                 : tr("%1 lines are wider than their column and will be cut at its edge.").arg(cut),
        {}, toolkit::kExclamation, toolkit::DefaultAnswer::Ok);
    if (!goOn) {
      printer->KillDoc();
      return;
    }
  }
  // The selection walks down both pages as the rows are printed.
  const bool printed = printing::printSheetSide(*printer, side, printFont_, [this](int row) {
    lstPages[0]->setCurrentRow(row);
    lstPages[1]->setCurrentRow(row);
  });
  if (!printed || !printer->EndDoc()) return reportNothingPrinted();
  if (const int missing = printer->missingCharacters()) {
    dialogs_.showMessage(
        this,
        (missing == 1
             ? tr("1 character is in no installed font and was printed as a blank")
             : tr("%1 characters are in no installed font and were printed as blanks").arg(missing)) +
            printing::missingFontAdvice(*printer) + QLatin1Char('.'),
        {}, toolkit::kExclamation);
  }
  if (const QString note = printer->statusNote(); !note.isEmpty()) {
    dialogs_.showMessage(this, note + QLatin1Char('.'), {}, toolkit::kExclamation);
  }
}

void FolioraSetup::printBooklet() { FolioraBooklet_.show(); }

// The booklet window keeps the settings the PDF is made with, and shows how far the writing
// is, its Cancel and what came of it.
void FolioraSetup::saveAsPdf() {
  FolioraBooklet_.show();
  FolioraBooklet_.window().saveAsPdf();
}

void FolioraSetup::editPages() {
  if (book_.bookFilePath().empty()) return;
  reportInterruptedWrite();
  FolioraTextEdit_.window().setCurrentFile(QString::fromStdString(book_.bookFilePath()));
  FolioraTextEdit_.show();
}

void FolioraSetup::showHelp() { FolioraHelp_.show(); }

void FolioraSetup::showAbout() { about::showAboutBox(this, dialogs_, txtThisPath_); }

QString FolioraSetup::helpFilePath() const {
  return QDir(txtThisPath_).filePath(QString::fromLatin1(textfile::kHelpFileName));
}

QString FolioraSetup::helpTextPath() const {
  return textfile::programFilePath(txtThisPath_, QString::fromLatin1(textfile::kHelpFileName));
}

void FolioraSetup::closeEvent(QCloseEvent* event) {
  // A booklet being made goes on if the user says so when its window asks, and the program
  // with it; cancelled, its window closes once the job has stopped.
  if (BookletWindow* booklet = FolioraBooklet_.existing();
      booklet && !booklet->close() && !booklet->closesWhenDone()) {
    event->ignore();
    return;
  }
  // Unsaved typing is never dropped silently: each editor asks first, and Stay keeps
  // the program open.
  for (TextEditWindow* editor : {FolioraTextEdit_.existing(), FolioraHelpEdit_.existing()}) {
    if (editor && !editor->settleUnsavedChanges()) {
      event->ignore();
      return;
    }
  }
  for (QWidget* window : std::initializer_list<QWidget*>{
           FolioraTextEdit_.existing(), FolioraHelpEdit_.existing(), FolioraHelp_.existing()}) {
    if (window) window->close();
  }
  event->accept();
}

void FolioraSetup::nextPage() {
  book_.NextPage();
  showPages();
}

void FolioraSetup::previousPage() {
  book_.PreviousPage();
  showPages();
}

void FolioraSetup::applyTypedPage() {
  book_.ApplyTypedPage();
  showPages();
}
