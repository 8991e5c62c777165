/*
 * Builds a font from a family name, a point size and a weight.
 */
#include "toolkit/named_font.h"

#include <QStringList>

namespace toolkit {

QFont namedFont(const QString& name, double pointSize, bool bold) {
  QFont font(name);
  font.setPointSizeF(pointSize);
  font.setBold(bold);
  if (name.startsWith(QLatin1String("Courier"))) {
    font.setStyleHint(QFont::TypeWriter);
    // When the named Courier face is missing, Liberation Mono is the next family tried.
    font.setFamilies({name, QStringLiteral("Liberation Mono")});
  }
  return font;
}

}  // namespace toolkit
