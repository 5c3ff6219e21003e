#include "platform/decimalseparator.h"

#include <QLocale>

QString regionalDecimalSeparator()
{
    const QChar point = QLocale::system().decimalPoint();
    return point.isNull() ? QStringLiteral(".") : QString(point);
}
