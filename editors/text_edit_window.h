#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "textfile/edited_text_file.h"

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
// ends. Lines the user left alone are written back byte for byte; see EditedTextFile.
class TextEditWindow : public QWidget {
  Q_OBJECT

 public:
  // Files larger than this many bytes are refused.
  static constexpr qint64 kSizeLimit = 65000;
  // What a refused file is told with.
  static constexpr char kTooLargeMessage[] = "The file is too large to open.";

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

  // Writes the text to the file. Writes nothing, and says why, when the file was refused
  // for its size, when it could not be read and nothing was typed since, when a typed
  // character cannot be written, or when the user chooses to keep a file that changed on
  // disk since it was read. Returns whether the file now holds the text.
  bool save();

  // Asks what to do with unsaved changes before the window goes away; returns false when
  // the user chose to stay.
  bool settleUnsavedChanges() { return settleUnsavedChanges(tr("closing")); }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // What the text box holds of the current file.
  enum class FileState { NotRead, Read, Unreadable, TooLarge };

  bool settleUnsavedChanges(const QString& before);
  void load();
  void showFileText(const QStringList& lines, FileState state);
  std::vector<textfile::EditedLine> editedLines() const;
  void keepTypingFreeOfStandInMarks();
  std::optional<std::string> currentFileBytes() const;
  bool changedOnDiskIsToBeReplaced();
  void showEditingCaption();
  // Says why nothing was saved; the caption no longer claims an earlier save.
  void refuseSave(const QString& why);
  void report(const QString& text);

  const EditorConfig& config_;
  toolkit::Dialogs& dialogs_;
  const toolkit::Clock& clock_;
  std::function<QString()> pathOnActivation_;
  std::function<void()> afterSave_;
  std::function<QString()> textSource_;

  QString currentFile_;
  FileState state_ = FileState::NotRead;
  QString unreadable_;  // why the file could not be read
  textfile::EditedTextFile file_;
  // What the file being edited held when the text was read (nothing when it could not be
  // read); Save asks before it replaces anything else.
  std::optional<std::string> savedAtRead_;

  QPlainTextEdit* TextDisplay;
  QPushButton* cmdSave;
  QLabel* lblCurrentFile;
};
