/*
 * Builds LogParam objects on the heap from sample lists, one parameter per list; the caller owns
 * every object returned, and with makeHeapList the vector as well.
 */
#include "paramfactory.h"

#include "data/logparam.h"

namespace ParamFactory {

LogParam *make(const QString &name, const QVector<double> &samples, double keyStep, double keyOffset)
{
    auto *p = new LogParam;
    p->name = name;
    p->keyStep = keyStep;
    p->keyOffset = keyOffset;
    // Samples go through addValue one by one, in list order.
    for (double v : samples)
        p->addValue(v);
    return p;
}

QVector<LogParam *> makeList(std::initializer_list<QVector<double>> columns, double keyStep, double keyOffset)
{
    QVector<LogParam *> list;
    int n = 0;
    for (const QVector<double> &column : columns)
        list.append(make(QStringLiteral("P%1").arg(++n), column, keyStep, keyOffset));
    return list;
}

QVector<LogParam *> *makeHeapList(std::initializer_list<QVector<double>> columns, double keyStep, double keyOffset)
{
    return new QVector<LogParam *>(makeList(columns, keyStep, keyOffset));
}

} // namespace ParamFactory
