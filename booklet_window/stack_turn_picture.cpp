#include "booklet_window/stack_turn_picture.h"

#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QtMath>

namespace stack_turn_picture {
namespace {

// A stack of sheets, its top sheet at `sheet`: the printed rows near the sheet's top edge,
// near its bottom edge (turned round), or none (its blank back up).
enum class Face { RowsAtTop, RowsAtBottom, Blank };

void drawStack(QPainter& painter, const QRectF& sheet, Face face, double unit) {
  painter.setPen(QPen(Qt::black, unit / 12));
  for (int under = 2; under >= 0; --under) {
    const double step = under * unit / 6;
    painter.setBrush(Qt::white);
    painter.drawRect(sheet.translated(step, step));
  }
  if (face == Face::Blank) return;
  painter.setPen(QPen(Qt::darkGray, unit / 8));
  const double margin = sheet.width() / 6;
  for (int row = 0; row < 4; ++row) {
    const double fromEdge = margin + row * unit / 3;
    const double y = face == Face::RowsAtTop ? sheet.top() + fromEdge : sheet.bottom() - fromEdge;
    const double length = (row == 3 ? 0.5 : 1.0) * (sheet.width() - 2 * margin);
    if (face == Face::RowsAtTop) {
      painter.drawLine(QPointF(sheet.left() + margin, y), QPointF(sheet.left() + margin + length, y));
    } else {
      painter.drawLine(QPointF(sheet.right() - margin - length, y),
                       QPointF(sheet.right() - margin, y));
    }
  }
}

// An arrow along path, its head at the path's end.
void drawArrow(QPainter& painter, const QPainterPath& path, double unit) {
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(Qt::black, unit / 8, Qt::SolidLine, Qt::RoundCap));
  painter.drawPath(path);
  const QPointF tip = path.pointAtPercent(1);
  const double angle = qDegreesToRadians(path.angleAtPercent(1));
  // The head points along the path's direction at its end (angles count anticlockwise).
  const QPointF along(std::cos(angle), -std::sin(angle));
  const QPointF across(-along.y(), along.x());
  const double size = unit / 2.5;
  QPainterPath head;
  head.moveTo(tip + along * size * 0.4);
  head.lineTo(tip - along * size + across * size * 0.6);
  head.lineTo(tip - along * size - across * size * 0.6);
  head.closeSubpath();
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::black);
  painter.drawPath(head);
}

}  // namespace

QPixmap draw(booklet::Stacking stacking, double pixelRatio, int unit) {
  const double u = unit;
  const QSizeF size(9.5 * u, 5 * u);
  QPixmap picture((size * pixelRatio).toSize());
  picture.setDevicePixelRatio(pixelRatio);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);

  const QRectF before(0.5 * u, 0.8 * u, 2.6 * u, 3.6 * u);
  const QRectF after = before.translated(5.8 * u, 0);
  drawStack(painter, before, Face::RowsAtTop, u);
  QPainterPath turn;
  if (stacking == booklet::Stacking::FaceUp) {
    // Turned round where it lies: a half circle between the stacks.
    const QPointF centre(before.right() + 1.65 * u, before.center().y());
    const QRectF circle(centre - QPointF(1.1 * u, 1.1 * u), QSizeF(2.2 * u, 2.2 * u));
    turn.arcMoveTo(circle, 200);
    turn.arcTo(circle, 200, -220);
    drawStack(painter, after, Face::RowsAtBottom, u);
  } else {
    // Turned over its bottom edge: the top edge swings down and away, towards the viewer.
    turn.moveTo(before.right() + 0.3 * u, before.top() + 0.3 * u);
    turn.cubicTo(before.right() + 2.6 * u, before.top() - 0.6 * u,
                 after.left() - 0.2 * u, before.bottom() + 0.9 * u,
                 after.left() - 0.3 * u, after.bottom() - 0.4 * u);
    drawStack(painter, after, Face::Blank, u);
  }
  drawArrow(painter, turn, u);
  return picture;
}

}  // namespace stack_turn_picture
