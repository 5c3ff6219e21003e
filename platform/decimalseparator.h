#ifndef VORANTIX_DECIMALSEPARATOR_H
#define VORANTIX_DECIMALSEPARATOR_H

#include <QLocale>
#include <QString>

#include <functional>

// The regional decimal separator ("sDecimal" of the Windows registry) of the saved
// data CSV: the system locale's decimal point (QLocale::system(), which on Unix
// follows LC_ALL, LC_NUMERIC and LANG), never empty: "." when the locale has none.
QString regionalDecimalSeparator();

// Tests steer the locale that stands for the system's; an empty function restores
// QLocale::system().
void setSystemLocaleSource(const std::function<QLocale()> &source);

#endif
