/*
 * Loads the qtbase catalogue for the locale from Qt's translations folder and installs it for the
 * whole application.
 */
#include "platform/qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool installQtTranslations(QCoreApplication &app, const QLocale &locale)
{
    auto *translator = new QTranslator(&app);
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::location(QLibraryInfo::TranslationsPath))) {
        // Deleted now, so that a failed load does not leave an unused child on the application.
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}
