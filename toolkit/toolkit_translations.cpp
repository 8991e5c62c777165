/*
 * Loads the qtbase catalogue for the locale from the library's translations directory and installs
 * it. If either step fails, the result is nullptr and the unique_ptr frees the translator.
 */
#include "toolkit/toolkit_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace toolkit {

std::unique_ptr<QTranslator> installToolkitTranslations(const QLocale& locale) {
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
      !QCoreApplication::installTranslator(translator.get())) {
    return nullptr;
  }
  return translator;
}

}  // namespace toolkit
