#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "toolkit/dialogs.h"

namespace testsupport {

// Answers the program's dialogs from a script and records what they were asked to show.
class FakeDialogs : public toolkit::Dialogs {
 public:
  struct Message {
    QString text;
    QString caption;
    int style;
  };

  void showMessage(QWidget*, const QString& text, const QString& caption, int style) override {
    messages.push_back({text, caption, style});
    if (whileOpen) whileOpen();
  }

  bool askOkCancel(QWidget*, const QString& text, const QString& caption, int style,
                   toolkit::DefaultAnswer defaultAnswer) override {
    questions.push_back({text, caption, style});
    defaultAnswers.push_back(defaultAnswer);
    if (whileOpen) whileOpen();
    return okAnswer;
  }

  std::optional<QString> chooseFileToOpen(QWidget*, const QString& initialDirectory,
                                          const QString& filter) override {
    openRequests.push_back(initialDirectory + QLatin1Char('|') + filter);
    if (fileAnswers.isEmpty()) return std::nullopt;
    const QString answer = fileAnswers.takeFirst();
    if (answer.isNull()) return std::nullopt;
    return answer;
  }

  toolkit::UnsavedChoice askAboutUnsavedChanges(QWidget*, const QString& what,
                                                const QString& before) override {
    unsavedQuestions << what;
    unsavedBefore << before;
    return unsavedAnswer;
  }

  std::vector<Message> messages;
  std::vector<Message> questions;                      // asked with OK and Cancel
  std::vector<toolkit::DefaultAnswer> defaultAnswers;  // of each question
  bool okAnswer = true;
  std::function<void()> whileOpen;  // what happens while a message or question is open
  QStringList openRequests;
  QStringList unsavedQuestions;
  QStringList unsavedBefore;  // the step each unsaved-changes question names
  QStringList fileAnswers;    // a null text stands for Cancel
  toolkit::UnsavedChoice unsavedAnswer = toolkit::UnsavedChoice::Stay;
};

}  // namespace testsupport
