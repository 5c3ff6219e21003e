#ifndef VORANTIX_NUMBERPARSE_H
#define VORANTIX_NUMBERPARSE_H

#include "files/powersoften.h"

#include <QString>

#include <cstdint>

// Reading one cell of a text log as a number. A cell reads exactly as
// QString::toDouble reads it once every ',' has become '.': leading and trailing
// blanks, '+', exponents, "inf", "nan", and 0 for an empty or non-numeric cell.
// The common case, a plain decimal number, is read straight from the bytes; every
// other cell goes through Qt, so both roads give bit-identical values.
namespace NumberParse {

// The full conversion of the bytes of one cell (in the file's code page).
double toDouble(const char *data, int size, bool *ok = nullptr);
// The same for text already decoded.
double toDouble(const QString &text, bool *ok = nullptr);

namespace detail {
bool parseLong(const char *begin, const char *end, double &value);
}

// Reads a plain number, [-]digits[(.|,)digits][(e|E)[+|-]digits], at p. The cell
// ends at `end` or at the first `delimiter`. Returns where the cell ends when the
// whole cell was such a number (value set), or nullptr when the cell needs the
// full conversion. Only values that are exact by construction (at most 2^53 in
// the mantissa and a power of ten up to 22, one correctly rounded operation) or
// that std::from_chars gives as a normal number are taken here.
inline const char *scanPlain(const char *p, const char *end, char delimiter, double &value)
{
    const char *const start = p;
    bool negative = false;
    if (p < end && *p == '-') {
        negative = true;
        ++p;
    }
    std::uint64_t mantissa = 0;
    const char *const intStart = p;
    while (p < end && static_cast<unsigned char>(*p - '0') < 10) {
        mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
        ++p;
    }
    const long intDigits = p - intStart;
    if (intDigits == 0)
        return nullptr;
    long fracDigits = 0;
    if (p < end && *p != delimiter && (*p == '.' || *p == ',')) {
        ++p;
        const char *const fracStart = p;
        while (p < end && static_cast<unsigned char>(*p - '0') < 10) {
            mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
            ++p;
        }
        fracDigits = p - fracStart;
    }
    int exponent = 0;
    if (p < end && (*p == 'e' || *p == 'E') && *p != delimiter) {
        ++p;
        bool negativeExponent = false;
        if (p < end && (*p == '+' || *p == '-')) {
            negativeExponent = *p == '-';
            ++p;
        }
        const char *const expStart = p;
        while (p < end && static_cast<unsigned char>(*p - '0') < 10 && p - expStart < 5) {
            exponent = exponent * 10 + (*p - '0');
            ++p;
        }
        if (p == expStart)
            return nullptr;
        if (negativeExponent)
            exponent = -exponent;
    }
    if (p != end && *p != delimiter)
        return nullptr;
    if (intDigits + fracDigits > 19)
        return detail::parseLong(start, p, value) ? p : nullptr;
    if (mantissa == 0) {
        value = negative ? -0.0 : 0.0;
        return p;
    }
    const long power = exponent - fracDigits;
    if (mantissa <= (std::uint64_t(1) << 53) && power >= -22 && power <= 22) {
        double d = static_cast<double>(mantissa);
        d = power < 0 ? d / exactPowersOfTen[-power] : d * exactPowersOfTen[power];
        value = negative ? -d : d;
        return p;
    }
    return detail::parseLong(start, p, value) ? p : nullptr;
}

// One cell: the plain road when it applies, else the full conversion.
inline double cellToDouble(const char *begin, const char *end, char delimiter)
{
    double value;
    if (begin == end)
        return 0.0;
    if (scanPlain(begin, end, delimiter, value) == end)
        return value;
    return toDouble(begin, static_cast<int>(end - begin));
}

} // namespace NumberParse

#endif
