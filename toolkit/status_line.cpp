/*
 * Registers, once per process, an accessibility factory that gives each StatusLine a status-bar
 * interface named by the label's current text. The first constructed StatusLine installs it, and
 * every constructor turns on word wrap.
 */
#include "toolkit/status_line.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace toolkit {
namespace {

class StatusLineAccessible : public QAccessibleWidget {
 public:
  explicit StatusLineAccessible(StatusLine* line)
      : QAccessibleWidget(line, QAccessible::StatusBar) {}

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Name) return static_cast<const QLabel*>(widget())->text();
    return QAccessibleWidget::text(kind);
  }
};

QAccessibleInterface* statusLineFactory(const QString& className, QObject* object) {
  // Other class names get nullptr, which leaves them to other factories or the default interfaces.
  if (className != QLatin1String("toolkit::StatusLine")) return nullptr;
  auto* line = qobject_cast<StatusLine*>(object);
  return line ? new StatusLineAccessible(line) : nullptr;
}

}  // namespace

StatusLine::StatusLine(QWidget* parent) : QLabel(parent) {
  static const bool installed = [] {
    QAccessible::installFactory(statusLineFactory);
    return true;
  }();
  (void)installed;
  setWordWrap(true);
}

}  // namespace toolkit
