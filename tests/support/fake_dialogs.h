#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <optional>
#include <vector>

#include "app/toolkit/dialogs.h"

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
  }

  std::optional<QString> chooseFileToOpen(QWidget*, const QString& initialDirectory,
                                          const QString& filter) override {
    openRequests.push_back(initialDirectory + QLatin1Char('|') + filter);
    if (fileAnswers.empty()) return std::nullopt;
    auto answer = fileAnswers.front();
    fileAnswers.pop_front();
    return answer;
  }

  toolkit::UnsavedChoice askAboutUnsavedChanges(QWidget*, const QString& what) override {
    unsavedQuestions << what;
    return unsavedAnswer;
  }

  std::vector<Message> messages;
  QStringList openRequests;
  QStringList unsavedQuestions;
  std::deque<std::optional<QString>> fileAnswers;  // nullopt stands for Cancel
  toolkit::UnsavedChoice unsavedAnswer = toolkit::UnsavedChoice::Stay;
};

}  // namespace testsupport
