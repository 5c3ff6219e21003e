/*
 * Turns a parameter list into export rows. The constructor records each parameter's sample
 * pointer, begin, count and scan offset in a Column; next() then advances every column by one
 * step, wrapping at count, so rows must be read in order from row 0.
 */
#include "files/exportrows.h"

#include "data/logparam.h"

ExportRows::ExportRows(const QVector<LogParam *> &parameters)
{
    if (parameters.isEmpty() || !parameters.first())
        return;
    first = parameters.first();
    if (first->dirty)
        first->clampRange();
    rows = qMax(0, first->nPoints());
    columns.reserve(static_cast<size_t>(parameters.size()));
    for (const LogParam *p : parameters) {
        Column c;
        if (p && p->count > 0 && !p->samples.empty()) {
            c.samples = p->samples.data();
            c.size = static_cast<long long>(p->samples.size());
            c.begin = p->begin;
            c.count = p->count;
            // The walk starts at scan minus begin, reduced into 0..count-1. C++ % keeps the sign,
            // so the check below corrects it: scan 2, begin 5, count 4 gives -3 % 4 = -3, then 1.
            long long offset = (static_cast<long long>(p->scan) - p->begin) % p->count;
            if (offset < 0)
                offset += p->count;
            c.offset = static_cast<int>(offset);
        }
        columns.push_back(c);
    }
    values.resize(columns.size());
}

double ExportRows::key(int row) const
{
    return first ? first->pointKey(row) : 0.0;
}

const double *ExportRows::next()
{
    double *out = values.data();
    for (Column &c : columns) {
        double v = 0.0;
        if (c.samples) {
            const long long index = static_cast<long long>(c.begin) + c.offset;
            if (index >= 0 && index < c.size)
                v = c.samples[index];
            if (++c.offset == c.count)
                c.offset = 0;
        }
        *out++ = v;
    }
    return values.data();
}

int ExportRows::percent(int row) const
{
    if (rows <= 1)
        return 0;
    // With 5 rows, row 4 gives 4 * 100 / 4 = 100. The long long product keeps large row numbers
    // from overflowing.
    return static_cast<int>(static_cast<long long>(row) * 100 / (rows - 1));
}
