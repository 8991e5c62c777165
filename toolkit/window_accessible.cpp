#include "toolkit/window_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace toolkit {
namespace {

constexpr char kReadAsWindow[] = "folioraReadAsWindow";

QAccessibleInterface* windowFactory(const QString& className, QObject* object) {
  // Asked once for each class of the object, most derived first: only that first one answers.
  if (!object || !object->isWidgetType() || !object->property(kReadAsWindow).toBool() ||
      className != QLatin1String(object->metaObject()->className())) {
    return nullptr;
  }
  return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
}

}  // namespace

void readAsWindow(QWidget* window) {
  static const bool installed = [] {
    QAccessible::installFactory(windowFactory);
    return true;
  }();
  (void)installed;
  window->setProperty(kReadAsWindow, true);
}

}  // namespace toolkit
