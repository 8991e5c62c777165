#pragma once

#include <QPoint>
#include <QRect>

class QWidget;

namespace toolkit {

// Returns where a window's frame goes so that it lies wholly on the available area: moved
// as little as it must. A frame larger than the area keeps its top-left corner on it, so
// that the caption can still be reached.
QPoint fittedTopLeft(const QRect& frame, const QRect& available);

// Keeps a top-level window on the available area of its screen (the screen without its
// panels): whenever it is shown, and again once the window manager has framed it.
void keepOnScreen(QWidget* window);

}  // namespace toolkit
