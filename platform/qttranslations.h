#ifndef VORANTIX_QTTRANSLATIONS_H
#define VORANTIX_QTTRANSLATIONS_H

#include <QLocale>

class QCoreApplication;

// Installs Qt's own translations ("qtbase_<language>" from Qt's translations
// folder) for the locale's languages into the application, so that the toolkit's
// dialogs and standard buttons speak the user's language as the program does.
// The translator is a child of the application. Returns false when Qt has no
// translation for the locale (or its package is missing): nothing is
// installed then.
bool installQtTranslations(QCoreApplication &app, const QLocale &locale = QLocale::system());

#endif
