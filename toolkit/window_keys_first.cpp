#include "toolkit/window_keys_first.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QShortcut>
#include <QWidget>

namespace toolkit {
namespace {

// Keeps from a text field the shortcut-override events of keys its window has a use for,
// so the field does not claim them and the window's shortcut fires.
class WindowKeysFirst : public QObject {
 public:
  explicit WindowKeysFirst(QWidget* window) : QObject(window), window_(window) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::ShortcutOverride) return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Arrow keys carry the keypad flag on some systems; the window's keys are written without.
    const QKeyCombination pressed(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key()));
    return isWindowKey(QKeySequence(pressed));
  }

 private:
  bool isWindowKey(const QKeySequence& pressed) const {
    const auto matches = [&pressed](const QList<QKeySequence>& keys) {
      return keys.contains(pressed);
    };
    // The window's actions include its menu entries; the menus' own entries are found too.
    for (const QAction* action : window_->findChildren<QAction*>()) {
      if (action->isEnabled() && matches(action->shortcuts())) return true;
    }
    for (const QAction* action : window_->actions()) {
      if (action->isEnabled() && matches(action->shortcuts())) return true;
    }
    for (const QShortcut* shortcut : window_->findChildren<QShortcut*>()) {
      if (shortcut->isEnabled() && matches(shortcut->keys())) return true;
    }
    return false;
  }

  QWidget* window_;
};

}  // namespace

void keepWindowKeysFirst(QWidget* window) {
  auto* filter = new WindowKeysFirst(window);
  for (QLineEdit* field : window->findChildren<QLineEdit*>()) field->installEventFilter(filter);
}

}  // namespace toolkit
