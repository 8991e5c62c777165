#pragma once

#include <QString>

class QWidget;

namespace toolkit {
class Dialogs;
}

namespace about {

// Shows the About box built from the project description file of the start directory, or
// the installed one where the start directory has none; without either, says that no
// version information was found and where it looked.
void showAboutBox(QWidget* parent, toolkit::Dialogs& dialogs, const QString& startDirectory);

}  // namespace about
