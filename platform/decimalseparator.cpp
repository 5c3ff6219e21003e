/*
 * Returns the decimal point of a locale from a replaceable source, or of QLocale::system() when no
 * source is set; one mutex guards both setting and calling that source.
 */
#include "platform/decimalseparator.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex sourceMutex;

std::function<QLocale()> &sourceSlot()
{
    static std::function<QLocale()> source;
    return source;
}

QLocale systemLocale()
{
    QMutexLocker lock(&sourceMutex);
    // The source runs while the lock is held, so a replacement never swaps it out mid-call.
    if (sourceSlot())
        return sourceSlot()();
    return QLocale::system();
}

} // namespace

QString regionalDecimalSeparator()
{
    const QChar point = systemLocale().decimalPoint();
    return point.isNull() ? QStringLiteral(".") : QString(point);
}

void setSystemLocaleSource(const std::function<QLocale()> &source)
{
    QMutexLocker lock(&sourceMutex);
    sourceSlot() = source;
}
