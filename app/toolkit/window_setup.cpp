/*
 * Sets up the program's windows: a fixed-size window measured in twips and turned into pixels at
 * the window's logical DPI, a modeless window brought to the front, the icon painted at run time,
 * and fonts made by name.
 */
#include "app/toolkit/window_setup.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include "app/toolkit/twips.h"

namespace toolkit {

void setUpFixedWindow(QWidget* window, const QString& caption, int insideWidthTwips,
                      int insideHeightTwips) {
  window->setWindowTitle(caption);
  window->setWindowIcon(programIcon());
  // Only a title, system menu and close button are asked for, so no minimize or maximize button
  // appears.
  window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint);
  const double dpi = logicalDpi(window);
  window->setFixedSize(twipsToPixels(insideWidthTwips, dpi), twipsToPixels(insideHeightTwips, dpi));
}

void showModeless(QWidget* window) {
  window->show();
  window->raise();
  window->activateWindow();
}

QIcon programIcon() {
  // A folded sheet: two pages side by side with lines of text, the fold in the middle.
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(40, 60, 110), 1.5));
  painter.setBrush(QColor(250, 248, 236));
  // Two pages of 13 by 22 pixels, with a one-pixel gap between them as the fold.
  painter.drawRect(QRectF(2.5, 5.5, 13, 22));
  painter.drawRect(QRectF(16.5, 5.5, 13, 22));
  painter.setPen(QPen(QColor(120, 130, 150), 1));
  // Five text lines per page, at y 10, 13, 16, 19 and 22.
  for (int y = 10; y <= 23; y += 3) {
    painter.drawLine(5, y, 13, y);
    painter.drawLine(19, y, 27, y);
  }
  return QIcon(pixmap);
}

QFont namedFont(const QString& name, double pointSize, bool bold) {
  QFont font(name);
  font.setPointSizeF(pointSize);
  font.setBold(bold);
  // Courier names get a typewriter hint and Liberation Mono as a fallback family, so a system
  // without Courier still gets a fixed-pitch face.
  if (name.startsWith(QLatin1String("Courier"))) {
    font.setStyleHint(QFont::TypeWriter);
    font.setFamilies({name, QStringLiteral("Liberation Mono")});
  }
  return font;
}

}  // namespace toolkit
