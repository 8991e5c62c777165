#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>

#include "booklet_window/print_targets.h"

// Asks the print scheduler what the booklet window needs off the window's thread: a scheduler
// may take up to its bound (a minute) to answer, or not answer at all, and the window stays
// free meanwhile. Each question runs on a thread of its own; its answer comes back by a
// queued call on the window's thread, and only the latest question of each kind is answered.
//
// A question still waiting when the window goes keeps the printers it asks alive and is
// forgotten; where the printers are not the asker's own (a test's), the asker waits for it.
class PrinterQuestions : public QObject {
  Q_OBJECT

 public:
  PrinterQuestions(std::shared_ptr<PrintTargets> targets, bool targetsAreOwn,
                   QObject* parent = nullptr);
  ~PrinterQuestions() override;

  // Asks for the printers there are; printersAnswered tells them.
  void askForPrinters();

  // Asks what a printer can do on the named paper (its own when empty); printerDescribed
  // tells it.
  void askAbout(const QString& printer, const QString& paper);

  // Whether a question has not been answered yet.
  bool asking() const { return unanswered_ > 0; }

 signals:
  void printersAnswered(const printing::PrinterList& list);
  void printerDescribed(const QString& printer, const QString& paper, const PrinterFacts& facts);
  // Every question asked has been answered, the latest or not.
  void allAnswered();

 private:
  struct Pending;

  template <class Ask, class Answer>
  void ask(std::uint64_t PrinterQuestions::*latest, Ask ask, Answer answer);

  std::shared_ptr<PrintTargets> targets_;
  bool targetsAreOwn_;
  std::shared_ptr<Pending> pending_;
  int unanswered_ = 0;
  std::uint64_t listAsked_ = 0;
  std::uint64_t describeAsked_ = 0;
};
