#pragma once

#include <QIcon>
#include <QString>

#include "toolkit/named_font.h"

class QLineEdit;
class QWidget;

namespace toolkit {

// Gives a top-level window its caption, the program's icon and a fixed single border with
// no minimize or maximize box, and returns the surface its controls are placed on, whose
// size is the given twips. Where the screen has room, the window shows the whole surface;
// where its available area is smaller, the window is made to fit it (its caption on the
// screen) and the surface scrolls inside.
[[nodiscard]] QWidget* setUpFixedWindow(QWidget* window, const QString& caption,
                                        int insideWidthTwips, int insideHeightTwips);

// Shows a window modeless: makes it visible (restoring it when minimised), brings it to the
// front and activates it.
void showModeless(QWidget* window);

// Keeps the whole text of a small single-line field in view: whenever the text is wider than
// the field, its font shrinks (down to minimumPoints), and grows back when the text allows.
void keepTextInView(QLineEdit* field, double minimumPoints);

// Returns the 32 × 32 icon that all of the program's windows carry.
QIcon programIcon();

}  // namespace toolkit
