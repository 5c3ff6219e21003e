#ifndef VORANTIX_QTTRANSLATIONS_H
#define VORANTIX_QTTRANSLATIONS_H

#include <QLocale>

class QCoreApplication;

// Installs Qt's own translations ("qtbase_<language>" from Qt's translations
// folder) for the locale's languages into the application, so that the toolkit's
// dialogs and standard buttons speak the program's language. That is Russian,
// whatever the system locale: the program's own texts are Russian everywhere, and
// a file dialog or a closing question with English buttons would be the odd one
// out. The translator is a child of the application. Returns false when Qt has no
// translation for the locale (or its package is missing): nothing is installed
// then.
bool installQtTranslations(QCoreApplication &app,
                           const QLocale &locale = QLocale(QLocale::Russian, QLocale::Russia));

#endif
