#include "toolkit/program_icon.h"

#include <QColor>
#include <QPainter>
#include <QPen>
#include <QRectF>

namespace toolkit {

void drawProgramIcon(QPainter& painter) {
  // Two pages side by side with lines of text, the fold in the middle.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(40, 60, 110), 1.5));
  painter.setBrush(QColor(250, 248, 236));
  painter.drawRect(QRectF(2.5, 5.5, 13, 22));
  painter.drawRect(QRectF(16.5, 5.5, 13, 22));
  painter.setPen(QPen(QColor(120, 130, 150), 1));
  for (int y = 10; y <= 23; y += 3) {
    painter.drawLine(5, y, 13, y);
    painter.drawLine(19, y, 27, y);
  }
  painter.restore();
}

}  // namespace toolkit
