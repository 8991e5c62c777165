#pragma once

#include <QString>
#include <QWidget>
#include <functional>

#include "textfile/entry_text.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace toolkit {
class Clock;
class Dialogs;
}  // namespace toolkit

// What sets one text editor window apart from the other: its captions, layout and font,
// where its file's path comes from, and what follows a save.
struct EditorConfig {
  const char* windowName;
  const char* caption;            // the design caption; "<caption>  <path>" while editing
  int insideWidth, insideHeight;  // twips
  int textLeft, textTop, textWidth, textHeight;  // twips
  const char* fontName;
  double fontSize;
  int saveLeft, saveTop, saveWidth, saveHeight;  // twips
};

// The book text editor, opened on the book file by Edit Pages.
extern const EditorConfig kBookTextEditor;
// The help editor, opened on the help file by Edit Help.
extern const EditorConfig kHelpEditor;

// A window that edits a whole text file in one text box and saves it back with CRLF line
// ends, in the encoding the file was read in.
class TextEditWindow : public QWidget {
  Q_OBJECT

 public:
  // Files larger than this many bytes are refused.
  static constexpr qint64 kSizeLimit = 65000;

  // pathOnActivation, when given, names the file again on every activation (the help
  // editor's); afterSave runs after each good save (the book editor's new layout).
  TextEditWindow(const EditorConfig& config, toolkit::Dialogs& dialogs, const toolkit::Clock& clock,
                 std::function<QString()> pathOnActivation = {},
                 std::function<void()> afterSave = {});

  // Points the editor at a file; the next activation reads it. Unsaved changes to another
  // file are first saved or dropped as the user says; returns false when the user chose to
  // stay with them.
  bool setCurrentFile(const QString& path);

  const QString& currentFile() const { return currentFile_; }

  // Names, on every read, the file the text is read from when that is not the file being
  // edited: the help editor reads the installed help until the start directory has its own.
  void setTextSource(std::function<QString()> textSource) { textSource_ = std::move(textSource); }

  // Tells whether the text holds typing not saved yet.
  bool hasUnsavedChanges() const;

  // Reads the file into the text box, unless the text holds unsaved changes.
  void activate();

  // Writes the text to the file; does nothing while the editor holds no text of its file.
  // Returns whether the file now holds the text.
  bool save();

  // Asks what to do with unsaved changes before the window goes away; returns false when
  // the user chose to stay.
  bool settleUnsavedChanges();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void load();

  const EditorConfig& config_;
  toolkit::Dialogs& dialogs_;
  const toolkit::Clock& clock_;
  std::function<QString()> pathOnActivation_;
  std::function<void()> afterSave_;
  std::function<QString()> textSource_;

  QString currentFile_;
  bool holdsFileText_ = false;  // false after a refused or unreadable file
  textfile::TextEncoding encoding_ = textfile::TextEncoding::Utf8;

  QPlainTextEdit* TextDisplay;
  QPushButton* cmdSave;
  QLabel* lblCurrentFile;
};
