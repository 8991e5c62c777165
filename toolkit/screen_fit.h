#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace toolkit {

// Returns where a window's frame goes so that it lies wholly on the available area: moved
// as little as it must. A frame larger than the area keeps its top-left corner on it, so
// that the caption can still be reached.
QPoint fittedTopLeft(const QRect& frame, const QRect& available);

// Returns the size a window of the given design size takes so that it and its frame fit the
// available area: the design size where there is room, the room where there is not.
QSize fittedSize(const QSize& design, const QMargins& frame, const QRect& available);

// Keeps a top-level window of fixed size on the available area of its screen (the screen
// without its panels): whenever it is shown, and again once the window manager has framed
// it. A window larger than the area is made smaller, down to the area; the size it had when
// first shown is its design size, which it takes again wherever there is room.
void keepOnScreen(QWidget* window);

}  // namespace toolkit
