#pragma once

#include <QHash>
#include <QObject>
#include <functional>

#include "toolkit/activation_rule.h"

class QWidget;

namespace toolkit {

// Raises the activation event of the program's windows, following ActivationRule.
class ActivationTracker : public QObject {
  Q_OBJECT

 public:
  // Returns the one tracker of the program.
  static ActivationTracker& instance();

  // Runs handler on each activation event of window, from its first showing on.
  void track(QWidget* window, std::function<void()> handler);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ActivationRule rule_;
  QHash<QObject*, std::function<void()>> handlers_;
};

}  // namespace toolkit
