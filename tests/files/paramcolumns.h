#ifndef VORANTIX_TESTS_PARAMCOLUMNS_H
#define VORANTIX_TESTS_PARAMCOLUMNS_H

// What the text reader tests compare of a list of parameters: the names and the samples.
#include "data/logparam.h"

#include <QList>
#include <QStringList>
#include <QVector>

using Columns = QList<QVector<double>>;

inline QStringList names(const QVector<LogParam *> &params)
{
    QStringList out;
    for (const LogParam *p : params)
        out << p->name;
    return out;
}

inline Columns columns(const QVector<LogParam *> &params)
{
    Columns out;
    for (const LogParam *p : params)
        out << QVector<double>(p->samples.begin(), p->samples.end());
    return out;
}

#endif
