#pragma once

#include <QIcon>
#include <QString>

#include "toolkit/named_font.h"

class QLineEdit;
class QWidget;

namespace toolkit {

// Gives a top-level window its caption, the program's icon and a fixed single border with
// no minimize or maximize box; its inside area measures the given twips. The window is kept
// on the available area of its screen.
void setUpFixedWindow(QWidget* window, const QString& caption, int insideWidthTwips,
                      int insideHeightTwips);

// Shows a window modeless: makes it visible (restoring it when minimised), brings it to the
// front and activates it.
void showModeless(QWidget* window);

// Keeps the whole text of a small single-line field in view: whenever the text is wider than
// the field, its font shrinks (down to minimumPoints), and grows back when the text allows.
void keepTextInView(QLineEdit* field, double minimumPoints);

// Returns the 32 × 32 icon that all of the program's windows carry.
QIcon programIcon();

}  // namespace toolkit
