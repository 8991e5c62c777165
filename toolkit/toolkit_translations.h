#pragma once

#include <QLocale>
#include <QTranslator>
#include <memory>

namespace toolkit {

// Installs the toolkit's own translations for the locale (the buttons of the file dialog
// and of message boxes, say), where the system has them; the program's own texts stay as
// they are. Returns the installed translator, which uninstalls itself when deleted, or
// nullptr when the locale has none.
std::unique_ptr<QTranslator> installToolkitTranslations(const QLocale& locale = QLocale());

}  // namespace toolkit
