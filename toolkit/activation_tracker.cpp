/*
 * A single tracker, made on first use, filters each tracked window's events. Activations pass
 * through ActivationRule, and the window's handler runs only for activation events. Hiding or
 * destroying a window resets the rule, and destroying it also drops its handler.
 */
#include "toolkit/activation_tracker.h"

#include <QEvent>
#include <QWidget>

namespace toolkit {

ActivationTracker& ActivationTracker::instance() {
  static ActivationTracker tracker;
  return tracker;
}

void ActivationTracker::track(QWidget* window, std::function<void()> handler) {
  handlers_.insert(window, std::move(handler));
  window->installEventFilter(this);
  connect(window, &QObject::destroyed, this, [this](QObject* gone) {
    rule_.windowHidden(gone);
    handlers_.remove(gone);
  });
}

bool ActivationTracker::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::WindowActivate) {
    if (rule_.windowActivated(watched)) {
      // Copied: the handler may close or delete the window it belongs to.
      const auto handler = handlers_.value(watched);
      if (handler) handler();
    }
  } else if (event->type() == QEvent::Hide) {
    rule_.windowHidden(watched);
  }
  // Events pass on unconsumed.
  return QObject::eventFilter(watched, event);
}

}  // namespace toolkit
