#pragma once

#include <QRect>

#include "booklet/twips.h"

class QWidget;

namespace toolkit {

using booklet::kTwipsPerInch;

// Converts twips (1/1440 inch) to pixels at the given logical DPI.
int twipsToPixels(int twips, double dotsPerInch);

// Returns the logical DPI of the screen the widget is on (of the primary screen before
// the widget has one).
double logicalDpi(const QWidget* widget);

// Places a child widget at a position and size given in twips.
void placeInTwips(QWidget* widget, int left, int top, int width, int height);

}  // namespace toolkit
