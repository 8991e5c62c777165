#pragma once

#include <QMessageBox>
#include <QString>
#include <memory>
#include <optional>

class QWidget;

namespace toolkit {

// The program's title, the caption of a message box that is given none.
inline constexpr char kProgramTitle[] = "Foliora";

// Message box styles: an OK button alone, or with an exclamation icon.
inline constexpr int kOkOnly = 0;
inline constexpr int kExclamation = 48;

// What a user may answer when unsaved changes are about to be lost.
enum class UnsavedChoice { Save, Discard, Stay };

// The button of an OK and Cancel question that Enter presses. Cancel stands where OK would
// lose something, so that a reflexive Enter loses nothing.
enum class DefaultAnswer { Ok, Cancel };

// The modal dialogs the windows use. The windows reach them only through this interface,
// so that tests answer them without a modal loop.
class Dialogs {
 public:
  virtual ~Dialogs() = default;

  // Shows a modal message box with an OK button; an empty caption shows the program's title.
  virtual void showMessage(QWidget* parent, const QString& text, const QString& caption,
                           int style) = 0;

  // Shows a modal question with OK and Cancel buttons; returns true for OK.
  virtual bool askOkCancel(QWidget* parent, const QString& text, const QString& caption, int style,
                           DefaultAnswer defaultAnswer) = 0;

  // Shows the file-open dialog with a filter written as "description|pattern" pairs;
  // returns the chosen file, or nothing when the dialog was cancelled.
  virtual std::optional<QString> chooseFileToOpen(QWidget* parent, const QString& initialDirectory,
                                                  const QString& filter) = 0;

  // Asks whether to save the unsaved changes of what is named before the step that would
  // lose them ("closing", "opening \"other.txt\"").
  virtual UnsavedChoice askAboutUnsavedChanges(QWidget* parent, const QString& what,
                                               const QString& before) = 0;
};

// The real dialogs of the toolkit.
class QtDialogs : public Dialogs {
 public:
  void showMessage(QWidget* parent, const QString& text, const QString& caption,
                   int style) override;
  bool askOkCancel(QWidget* parent, const QString& text, const QString& caption, int style,
                   DefaultAnswer defaultAnswer) override;
  std::optional<QString> chooseFileToOpen(QWidget* parent, const QString& initialDirectory,
                                          const QString& filter) override;
  UnsavedChoice askAboutUnsavedChanges(QWidget* parent, const QString& what,
                                       const QString& before) override;
};

// Makes the message box that showMessage and askOkCancel show: the text as plain text, exactly
// as given apart from its line ends, in a box wide enough for its caption.
std::unique_ptr<QMessageBox> makeMessageBox(QWidget* parent, const QString& text,
                                            const QString& caption, int style,
                                            QMessageBox::StandardButtons buttons);

// Makes the question askOkCancel shows, with Enter on the given answer.
std::unique_ptr<QMessageBox> makeOkCancelBox(QWidget* parent, const QString& text,
                                             const QString& caption, int style,
                                             DefaultAnswer defaultAnswer);

// Makes the question askAboutUnsavedChanges shows.
std::unique_ptr<QMessageBox> makeUnsavedChangesBox(QWidget* parent, const QString& what,
                                                   const QString& before);

// Returns the caption itself, or the program's title when it is empty.
QString captionOrTitle(const QString& caption);

// Returns a message's text with each line end (CR LF, LF CR, a lone LF or CR) as one line
// break, the way a message box shows it.
QString shownAsLines(QString text);

// Spells a "description|pattern|…" filter as the toolkit's file dialog writes it:
// "*.txt |*.txt" becomes "*.txt (*.txt)".
QString toolkitFilter(const QString& filter);

}  // namespace toolkit
