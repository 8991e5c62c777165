/*
 * Converts twips to pixels by the logical DPI of the widget's screen, rounding to the nearest
 * pixel. At 96 DPI, 1440 twips give 96 pixels and 15 twips give 1.
 */
#include "toolkit/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace toolkit {

int twipsToPixels(int twips, double dotsPerInch) {
  return static_cast<int>(std::lround(twips * dotsPerInch / kTwipsPerInch));
}

double logicalDpi(const QWidget* widget) {
  const QScreen* screen =
      widget && widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
  // With no screen at all, 96 DPI is assumed.
  return screen ? screen->logicalDotsPerInch() : 96.0;
}

void placeInTwips(QWidget* widget, int left, int top, int width, int height) {
  const double dpi = logicalDpi(widget);
  widget->setGeometry(twipsToPixels(left, dpi), twipsToPixels(top, dpi), twipsToPixels(width, dpi),
                      twipsToPixels(height, dpi));
}

}  // namespace toolkit
