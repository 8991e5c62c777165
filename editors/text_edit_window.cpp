#include "editors/text_edit_window.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>

#include "textfile/text_file.h"
#include "toolkit/activation_tracker.h"
#include "toolkit/clock.h"
#include "toolkit/dialogs.h"
#include "toolkit/twips.h"
#include "toolkit/window_setup.h"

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
  toolkit::setUpFixedWindow(this, QString::fromLatin1(config.caption), config.insideWidth,
                            config.insideHeight);

  TextDisplay = new QPlainTextEdit(this);
  TextDisplay->setObjectName(QStringLiteral("TextDisplay"));
  TextDisplay->setLineWrapMode(QPlainTextEdit::NoWrap);
  TextDisplay->setTabChangesFocus(true);  // Tab walks to Save, as the tab order says
  TextDisplay->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  TextDisplay->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  TextDisplay->setFont(toolkit::namedFont(QString::fromLatin1(config.fontName), config.fontSize));
  toolkit::placeInTwips(TextDisplay, config.textLeft, config.textTop, config.textWidth,
                        config.textHeight);

  cmdSave = new QPushButton(QStringLiteral("Save"), this);
  cmdSave->setObjectName(QStringLiteral("cmdSave"));
  cmdSave->setAutoDefault(false);
  toolkit::placeInTwips(cmdSave, config.saveLeft, config.saveTop, config.saveWidth,
                        config.saveHeight);
  connect(cmdSave, &QPushButton::clicked, this, [this] { save(); });

  // Save is the window's cancel button: Escape saves.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, cmdSave, &QPushButton::click);

  lblCurrentFile = new QLabel(this);
  lblCurrentFile->setObjectName(QStringLiteral("lblCurrentFile"));
  lblCurrentFile->hide();

  setTabOrder(TextDisplay, cmdSave);
  TextDisplay->setFocus();
  toolkit::ActivationTracker::instance().track(this, [this] { activate(); });
}

bool TextEditWindow::hasUnsavedChanges() const {
  return holdsFileText_ && TextDisplay->document()->isModified();
}

bool TextEditWindow::setCurrentFile(const QString& path) {
  if (path == currentFile_) return true;
  if (!settleUnsavedChanges()) return false;
  currentFile_ = path;
  lblCurrentFile->setText(path);
  // The text belongs to the old file: the next activation must read the new one.
  TextDisplay->document()->setModified(false);
  holdsFileText_ = false;
  return true;
}

bool TextEditWindow::settleUnsavedChanges() {
  if (!hasUnsavedChanges()) return true;
  switch (dialogs_.askAboutUnsavedChanges(
      this, QStringLiteral("\"%1\"").arg(QFileInfo(currentFile_).fileName()))) {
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
  setWindowTitle(QString::fromLatin1(config_.caption) + QStringLiteral("  ") + currentFile_);
  // Typing not saved yet is kept; everything else is read again from the file.
  if (hasUnsavedChanges()) return;
  load();
}

void TextEditWindow::load() {
  const QString source = textSource_ ? textSource_() : currentFile_;
  const QFileInfo info(source);
  if (info.exists() && info.isFile() && info.size() > kSizeLimit) {
    holdsFileText_ = false;
    dialogs_.showMessage(this, QStringLiteral("The file is too large to open."),
                         QStringLiteral("Foliora"), toolkit::kOkOnly);
    return;
  }
  textfile::TextFileFailure failure;
  const auto file = textfile::readTextLines(source, failure);
  if (!file) {
    holdsFileText_ = false;
    dialogs_.showMessage(this, failure.message, {}, toolkit::kExclamation);
    return;
  }
  encoding_ = file->encoding;
  TextDisplay->setPlainText(file->lines.join(QLatin1Char('\n')));
  TextDisplay->document()->setModified(false);
  holdsFileText_ = true;
}

bool TextEditWindow::save() {
  if (!holdsFileText_) return false;
  textfile::TextFileFailure failure;
  const QStringList lines = TextDisplay->toPlainText().split(QLatin1Char('\n'));
  const auto written = textfile::writeTextLines(currentFile_, lines, encoding_, failure);
  if (!written) {
    dialogs_.showMessage(this, failure.message, {}, toolkit::kExclamation);
    return false;
  }
  encoding_ = *written;
  TextDisplay->document()->setModified(false);
  setWindowTitle(QString::fromLatin1(config_.caption) + QLatin1Char(' ') + currentFile_ +
                 QStringLiteral(" - Saved ") + toolkit::timeStamp(clock_.currentTime()));
  if (afterSave_) afterSave_();
  return true;
}

void TextEditWindow::closeEvent(QCloseEvent* event) {
  if (settleUnsavedChanges()) {
    event->accept();
  } else {
    event->ignore();
  }
}
