#pragma once

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QComboBox>
#include <QStringList>
#include <QWidget>

namespace testsupport {

// What a screen reader reads as the object's name.
inline QString accessibleName(QObject* object) {
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
  return face ? face->text(QAccessible::Name) : QStringLiteral("<no accessible interface>");
}

// The controls of a window that take the focus but have no name a screen reader can read,
// by object name (a control without one by its class).
inline QStringList unnamedFocusableControls(QWidget* window) {
  QStringList unnamed;
  for (QWidget* control : window->findChildren<QWidget*>()) {
    if (control->focusPolicy() == Qt::NoFocus || !control->isVisibleTo(window)) continue;
    // The field inside a spin box or a combo box is read as part of it.
    QWidget* holder = control->parentWidget();
    if (qobject_cast<QAbstractSpinBox*>(holder) || qobject_cast<QComboBox*>(holder)) continue;
    if (accessibleName(control).trimmed().isEmpty()) {
      unnamed << (control->objectName().isEmpty()
                      ? QString::fromLatin1(control->metaObject()->className())
                      : control->objectName());
    }
  }
  return unnamed;
}

}  // namespace testsupport
