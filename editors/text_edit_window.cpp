#include "editors/text_edit_window.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QShortcut>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include "booklet/book.h"
#include "booklet/file_bytes.h"
#include "textfile/user_file_writer.h"
#include "toolkit/activation_tracker.h"
#include "toolkit/clock.h"
#include "toolkit/dialogs.h"
#include "toolkit/twips.h"
#include "toolkit/window_setup.h"

namespace {

// Marks, by its place in the text, a stand-in that the editor put in for a character the
// text box cannot hold; the same symbol typed or pasted by the user carries no mark and is
// saved as itself.
constexpr int kStandInMark = QTextFormat::UserProperty + 1;

}  // namespace

const EditorConfig kBookTextEditor = {"FolioraTextEdit",
                                      "Foliora Text Edit",
                                      7905,
                                      8295,
                                      120,
                                      120,
                                      7695,
                                      7500,
                                      "Courier New",
                                      8.25,
                                      120,
                                      7800,
                                      1455,
                                      375};

const EditorConfig kHelpEditor = {
    "FolioraHelpEdit", "Help Edit", 10620, 5160, 240,  240, 10215, 4335,
    "Courier",         9.75,        240,   4680, 1455, 375};

TextEditWindow::TextEditWindow(const EditorConfig& config, toolkit::Dialogs& dialogs,
                               const toolkit::Clock& clock,
                               std::function<QString()> pathOnActivation,
                               std::function<void()> afterSave)
    : config_(config),
      dialogs_(dialogs),
      clock_(clock),
      pathOnActivation_(std::move(pathOnActivation)),
      afterSave_(std::move(afterSave)) {
  setObjectName(QString::fromLatin1(config.windowName));
  QWidget* inside = toolkit::setUpFixedWindow(this, QString::fromLatin1(config.caption),
                                              config.insideWidth, config.insideHeight);

  TextDisplay = new QPlainTextEdit(inside);
  TextDisplay->setObjectName(QStringLiteral("TextDisplay"));
  TextDisplay->setLineWrapMode(QPlainTextEdit::NoWrap);
  TextDisplay->setTabChangesFocus(true);  // Tab walks to Save, as the tab order says
  TextDisplay->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  TextDisplay->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  TextDisplay->setFont(toolkit::namedFont(QString::fromLatin1(config.fontName), config.fontSize));
  // The text box has no caption of its own: a screen reader names it by the window's.
  TextDisplay->setAccessibleName(QString::fromLatin1(config.caption));
  toolkit::placeInTwips(TextDisplay, config.textLeft, config.textTop, config.textWidth,
                        config.textHeight);

  cmdSave = new QPushButton(QStringLiteral("Save"), inside);
  cmdSave->setObjectName(QStringLiteral("cmdSave"));
  cmdSave->setAutoDefault(false);
  toolkit::placeInTwips(cmdSave, config.saveLeft, config.saveTop, config.saveWidth,
                        config.saveHeight);
  connect(cmdSave, &QPushButton::clicked, this, [this] { save(); });

  // Save is the window's cancel button: Escape saves.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, cmdSave, &QPushButton::click);

  keepTypingFreeOfStandInMarks();

  lblCurrentFile = new QLabel(inside);
  lblCurrentFile->setObjectName(QStringLiteral("lblCurrentFile"));
  lblCurrentFile->hide();

  setTabOrder(TextDisplay, cmdSave);
  TextDisplay->setFocus();
  toolkit::ActivationTracker::instance().track(this, [this] { activate(); });
}

bool TextEditWindow::hasUnsavedChanges() const { return TextDisplay->document()->isModified(); }

bool TextEditWindow::setCurrentFile(const QString& path) {
  if (path == currentFile_) return true;
  if (!settleUnsavedChanges(tr("opening \"%1\"").arg(QFileInfo(path).fileName()))) return false;
  currentFile_ = path;
  lblCurrentFile->setText(path);
  // The text belongs to the old file: the next activation must read the new one.
  TextDisplay->document()->setModified(false);
  state_ = FileState::NotRead;
  return true;
}

bool TextEditWindow::settleUnsavedChanges(const QString& before) {
  if (!hasUnsavedChanges()) return true;
  switch (dialogs_.askAboutUnsavedChanges(
      this, QStringLiteral("\"%1\"").arg(QFileInfo(currentFile_).fileName()), before)) {
    case toolkit::UnsavedChoice::Save:
      return save();
    case toolkit::UnsavedChoice::Discard:
      TextDisplay->document()->setModified(false);
      return true;
    case toolkit::UnsavedChoice::Stay:
      break;
  }
  return false;
}

void TextEditWindow::activate() {
  if (pathOnActivation_) setCurrentFile(pathOnActivation_());
  showEditingCaption();
  // Typing not saved yet is kept; everything else is read again from the file.
  if (hasUnsavedChanges()) return;
  load();
}

void TextEditWindow::load() {
  const QString source = textSource_ ? textSource_() : currentFile_;
  const QFileInfo info(source);
  if (info.isFile() && info.size() > kSizeLimit) {
    // Nothing of the refused file can be edited, so no typing can be lost with it.
    showFileText({}, FileState::TooLarge);
    dialogs_.showMessage(this, QString::fromLatin1(kTooLargeMessage),
                         QString::fromLatin1(toolkit::kProgramTitle), toolkit::kOkOnly);
    return;
  }
  std::string bytes;
  if (const auto reason = booklet::readFileBytes(source.toStdString(), bytes, kSizeLimit)) {
    // The user may type the file anew; until then Save has nothing to write.
    unreadable_ = QString::fromStdString(*reason);
    file_ = textfile::EditedTextFile();
    savedAtRead_ = source == currentFile_ ? std::nullopt : currentFileBytes();
    showFileText({}, FileState::Unreadable);
    report(QString::fromStdString(booklet::LoadFailure{source.toStdString(), *reason}.message()));
    return;
  }
  file_ = textfile::EditedTextFile(std::move(bytes));
  savedAtRead_ = source == currentFile_ ? std::optional(file_.bytesRead()) : currentFileBytes();
  showFileText(file_.lines(), FileState::Read);
}

std::optional<std::string> TextEditWindow::currentFileBytes() const {
  std::string bytes;
  if (booklet::readFileBytes(currentFile_.toStdString(), bytes, kSizeLimit)) return std::nullopt;
  return bytes;
}

void TextEditWindow::showFileText(const QStringList& lines, FileState state) {
  state_ = state;
  TextDisplay->setReadOnly(state == FileState::TooLarge);
  QTextDocument* document = TextDisplay->document();
  // Marking the stand-ins is part of showing the file, not an edit to undo.
  document->setUndoRedoEnabled(false);
  QStringList shown;
  shown.reserve(lines.size());
  for (const QString& line : lines) shown << textfile::withStandIns(line);
  TextDisplay->setPlainText(shown.join(QLatin1Char('\n')));
  QTextCharFormat mark;
  mark.setProperty(kStandInMark, true);
  QTextBlock block = document->begin();
  for (qsizetype i = 0; i < lines.size() && block.isValid(); ++i, block = block.next()) {
    // Each line keeps its identity in its block, whatever happens to the lines around it.
    block.setUserState(int(i));
    if (shown[i] == lines[i]) continue;
    for (qsizetype k = 0; k < shown[i].size(); ++k) {
      if (shown[i][k] == lines[i][k]) continue;
      QTextCursor cursor(document);
      cursor.setPosition(block.position() + int(k));
      cursor.setPosition(block.position() + int(k) + 1, QTextCursor::KeepAnchor);
      cursor.mergeCharFormat(mark);
    }
  }
  document->setUndoRedoEnabled(true);
  document->setModified(false);
}

void TextEditWindow::keepTypingFreeOfStandInMarks() {
  // Typed text takes the format of the character before it; after a stand-in that would
  // carry the mark, so the cursor drops it wherever it comes to rest.
  connect(TextDisplay, &QPlainTextEdit::cursorPositionChanged, this, [this] {
    if (!TextDisplay->textCursor().hasSelection() &&
        TextDisplay->currentCharFormat().hasProperty(kStandInMark)) {
      TextDisplay->setCurrentCharFormat(QTextCharFormat());
    }
  });
}

std::vector<textfile::EditedLine> TextEditWindow::editedLines() const {
  // The blocks hold the lines as typed; the plain text would turn no-break spaces into spaces.
  std::vector<textfile::EditedLine> lines;
  QSet<int> origins;
  for (QTextBlock block = TextDisplay->document()->begin(); block.isValid(); block = block.next()) {
    QString text = block.text();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.charFormat().hasProperty(kStandInMark)) continue;
      text.replace(fragment.position() - block.position(), fragment.length(),
                   textfile::withoutStandIns(fragment.text()));
    }
    // A block copied from another keeps no claim on the line the first one grew from.
    int origin = block.userState();
    if (origin >= 0 && origins.contains(origin)) origin = -1;
    origins.insert(origin);
    lines.push_back({std::move(text), origin});
  }
  return lines;
}

bool TextEditWindow::save() {
  switch (state_) {
    case FileState::TooLarge:
      refuseSave(tr("Nothing was saved: the file is too large to open."));
      return false;
    case FileState::Unreadable:
    case FileState::NotRead:
      if (!hasUnsavedChanges()) {
        refuseSave(
            tr("Nothing was saved: \"%1\" could not be read (%2).").arg(currentFile_, unreadable_));
        return false;
      }
      break;
    case FileState::Read:
      break;
  }
  textfile::EditedBytes edited = file_.bytesFor(editedLines());
  if (edited.unwritable) {
    refuseSave(edited.unwritable->message());
    return false;
  }
  if (!changedOnDiskIsToBeReplaced()) {
    showEditingCaption();
    return false;
  }
  std::string notice;
  if (const auto failure =
          textfile::writeUserFile(currentFile_.toStdString(), edited.bytes, &notice)) {
    refuseSave(QString::fromStdString(*failure));
    return false;
  }
  // Saved; the user still has to hear of the old content an earlier, cut-off save kept.
  if (!notice.empty()) report(QString::fromStdString(notice));
  // What was written is now what was read: the next save compares with it, and each block
  // now grows from the line it was written as.
  savedAtRead_ = edited.bytes;
  file_ = textfile::EditedTextFile(std::move(edited.bytes));
  state_ = FileState::Read;
  int line = 0;
  for (QTextBlock block = TextDisplay->document()->begin(); block.isValid(); block = block.next()) {
    block.setUserState(line++);
  }
  TextDisplay->document()->setModified(false);
  setWindowTitle(QString::fromLatin1(config_.caption) + QLatin1Char(' ') + currentFile_ +
                 QStringLiteral(" - Saved ") + toolkit::timeStamp(clock_.currentTime()));
  if (afterSave_) afterSave_();
  return true;
}

bool TextEditWindow::changedOnDiskIsToBeReplaced() {
  const std::optional<std::string> onDisk = currentFileBytes();
  if (onDisk == savedAtRead_) return true;
  const QString question =
      savedAtRead_ && !QFileInfo::exists(currentFile_)
          ? tr("\"%1\" was deleted since it was read. Write the text in this window to it "
               "again?")
          : tr("\"%1\" has changed on disk since it was read. Replace it with the text in "
               "this window?");
  // Enter keeps the other program's version: replacing it takes a deliberate OK.
  return dialogs_.askOkCancel(this, question.arg(currentFile_), {}, toolkit::kExclamation,
                              toolkit::DefaultAnswer::Cancel);
}

void TextEditWindow::showEditingCaption() {
  setWindowTitle(QString::fromLatin1(config_.caption) + QStringLiteral("  ") + currentFile_);
}

void TextEditWindow::refuseSave(const QString& why) {
  showEditingCaption();
  report(why);
}

void TextEditWindow::report(const QString& text) {
  dialogs_.showMessage(this, text, {}, toolkit::kExclamation);
}

void TextEditWindow::closeEvent(QCloseEvent* event) {
  if (settleUnsavedChanges()) {
    event->accept();
  } else {
    event->ignore();
  }
}
