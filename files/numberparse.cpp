#include "files/numberparse.h"

#include "platform/codepage.h"

#include <charconv>
#include <cmath>

namespace NumberParse {

namespace detail {

// Long mantissas and large exponents: std::from_chars rounds correctly, as Qt does.
// Zero, subnormal and out-of-range results are left to Qt, which flags underflow
// and overflow in its own way.
bool parseLong(const char *begin, const char *end, double &value)
{
    char buffer[64];
    const long size = end - begin;
    if (size <= 0 || size >= static_cast<long>(sizeof buffer))
        return false;
    for (long i = 0; i < size; ++i)
        buffer[i] = begin[i] == ',' ? '.' : begin[i];
    double d = 0;
    const auto result = std::from_chars(buffer, buffer + size, d, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != buffer + size || !std::isnormal(d))
        return false;
    value = d;
    return true;
}

} // namespace detail

double toDouble(const QString &text, bool *ok)
{
    QString copy = text;
    copy.replace(QLatin1Char(','), QLatin1Char('.'));
    return copy.toDouble(ok);
}

double toDouble(const char *data, int size, bool *ok)
{
    if (size <= 0) {
        if (ok)
            *ok = false;
        return 0.0;
    }
    double value;
    // A line-feed never occurs inside a cell, so it serves as the delimiter here.
    if (scanPlain(data, data + size, '\n', value) == data + size) {
        if (ok)
            *ok = true;
        return value;
    }
    return toDouble(CodePage::decode(data, size), ok);
}

} // namespace NumberParse
