#pragma once

#include <QString>

class QSize;
class QWidget;

namespace toolkit {
class Dialogs;
}

namespace about {

// Shows the About box built from the project description file of the start directory, or
// the installed one where the start directory has none; without either, says that no
// version information was found and where it looked.
void showAboutBox(QWidget* parent, toolkit::Dialogs& dialogs, const QString& startDirectory);

// Returns a message's lines (each ended by LF CR) cut to what fits in a message box's text
// area: each line at most as wide as the area, cut with "…", and no more lines than fit in
// its height, the last one "…" where lines were left out.
QString fittedToArea(const QString& text, const QSize& textArea);

}  // namespace about
