#include "files/numberformat.h"

#include "files/powersoften.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace NumberFormat {

namespace {

constexpr double twoTo53 = 9007199254740992.0;
const char zeros[] = ".00000000000000000000";

char *end(char *out)
{
    return out + NumberFormat::bufferSize;
}

char *special(char *out, double value)
{
    if (std::isnan(value)) {
        std::memcpy(out, "nan", 3);
        return out + 3;
    }
    if (value < 0)
        *out++ = '-';
    std::memcpy(out, "inf", 3);
    return out + 3;
}

// The binary exponent e of a positive finite a = m * 2^e with m odd. The exact
// decimal expansion of a ends at the digit of 10^e when e < 0 (and that digit is a 5).
int oddExponent(double a)
{
    std::uint64_t bits;
    std::memcpy(&bits, &a, sizeof bits);
    const int biased = static_cast<int>((bits >> 52) & 0x7ff);
    std::uint64_t mantissa = bits & ((std::uint64_t(1) << 52) - 1);
    int e;
    if (biased == 0) {
        e = -1074;
    } else {
        mantissa |= std::uint64_t(1) << 52;
        e = biased - 1075;
    }
    return e + __builtin_ctzll(mantissa);
}

// Power of two of the leading bit of a positive finite a.
int leadingExponent(double a)
{
    int e;
    std::frexp(a, &e);
    return e - 1;
}

// Adds one unit in the last place of the digits [first, last), skipping a '.';
// returns true when the carry runs off the front (all nines).
bool roundUp(char *first, char *last)
{
    for (char *p = last; p != first;) {
        --p;
        if (*p == '.')
            continue;
        if (*p != '9') {
            ++*p;
            return false;
        }
        *p = '0';
    }
    return true;
}

char *integerDigits(char *out, double value)
{
    return std::to_chars(out, out + 24, static_cast<std::int64_t>(value)).ptr;
}

bool isSmallInteger(double value)
{
    return std::fabs(value) < twoTo53 && value == std::trunc(value);
}

// When a positive finite a lies exactly halfway between two numbers of `sig`
// significant digits, writes its sig + 1 exact digits (the last a 5) to digits,
// sets the decimal exponent of the first one and returns true.
bool exactTie(double a, int sig, char *digits, int &exponent)
{
    const int e = oddExponent(a);
    char buf[NumberFormat::bufferSize];
    if (e >= 0) {
        // An integer: it needs more than sig digits before a tie is possible.
        if (sig > 18 || a < exactPowersOfTen[sig])
            return false;
        char *last = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::fixed, 0).ptr;
        const int length = static_cast<int>(last - buf);
        while (last[-1] == '0')
            --last;
        if (last - buf != sig + 1 || last[-1] != '5')
            return false;
        std::memcpy(digits, buf, static_cast<size_t>(sig + 1));
        exponent = length - 1;
        return true;
    }
    // Exact digits end at 10^e, so a tie needs the leading digit at 10^(sig + e);
    // the binary exponent gives the decimal one to within one.
    const int estimate = static_cast<int>(std::floor(leadingExponent(a) * 0.30102999566398120));
    if (estimate - (sig + e) > 1 || (sig + e) - estimate > 1)
        return false;
    const char *last = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, sig).ptr;
    const char *mark = static_cast<const char *>(std::memchr(buf, 'e', static_cast<size_t>(last - buf)));
    int shown = 0;
    std::from_chars(mark + (mark[1] == '+' ? 2 : 1), last, shown);
    // With the leading digit at 10^shown the printed digits end at 10^(shown - sig);
    // they are the exact ones exactly when that is where a ends.
    if (e != shown - sig)
        return false;
    digits[0] = buf[0];
    std::memcpy(digits + 1, buf + 2, static_cast<size_t>(sig));
    exponent = shown;
    return true;
}

// Qt's rounding of a tie: drop the 5 and round the rest away from zero.
int roundTieUp(char *digits, int sig, int &exponent)
{
    if (roundUp(digits, digits + sig)) {
        digits[0] = '1';
        ++exponent;
    }
    return sig;
}

char *writeExponent(char *out, int exponent)
{
    *out++ = 'e';
    *out++ = exponent < 0 ? '-' : '+';
    const int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude < 10)
        *out++ = '0';
    return std::to_chars(out, out + 4, magnitude).ptr;
}

// The first `sig` significant digits of a positive a, rounded as Qt rounds, and the
// decimal exponent of the first, from one product or quotient with an exact power
// of ten. The scaled value is within half an ulp of the exact one, so unless it
// lies that close to a half, its rounding is the exact value's; false leaves the
// case (and magnitudes beyond the exact powers) to the slower ways.
bool scaledDigits(double a, int sig, char *digits, int &exponent)
{
    if (sig > 15 || !(a >= 1e-7 && a < 1e21))
        return false;
    int estimate = static_cast<int>(std::floor(leadingExponent(a) * 0.30102999566398120));
    double scaled = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int shift = sig - 1 - estimate;
        if (shift > 22 || shift < -22)
            return false;
        scaled = shift >= 0 ? a * exactPowersOfTen[shift] : a / exactPowersOfTen[-shift];
        if (scaled < exactPowersOfTen[sig])
            break;
        ++estimate; // the binary exponent put the decimal one a place too low
    }
    if (scaled >= exactPowersOfTen[sig] || scaled < exactPowersOfTen[sig - 1] * 0.5)
        return false;
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole;
    if (std::fabs(fraction - 0.5) <= scaled * 4.5e-16)
        return false;
    std::uint64_t units = static_cast<std::uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
    if (units < static_cast<std::uint64_t>(exactPowersOfTen[sig - 1])) {
        // Below the first place kept (an estimate a place too high); the slow way.
        return false;
    }
    if (units == static_cast<std::uint64_t>(exactPowersOfTen[sig])) {
        units /= 10;
        ++estimate;
    }
    std::to_chars(digits, digits + 24, units);
    exponent = estimate;
    return true;
}

// 'g' layout of significant digits as Qt gives it: exponent form when the point
// would fall more than four places before the first digit or after the last
// place kept, trailing zeros dropped, no point without a fraction.
char *layoutGeneral(char *out, bool negative, const char *digits, int length, int exponent, int precision)
{
    while (length > 1 && digits[length - 1] == '0')
        --length;
    if (negative)
        *out++ = '-';
    const int point = exponent + 1; // digits before the decimal point
    if (point <= -4 || point > precision) {
        *out++ = digits[0];
        if (length > 1) {
            *out++ = '.';
            std::memcpy(out, digits + 1, static_cast<size_t>(length - 1));
            out += length - 1;
        }
        return writeExponent(out, exponent);
    }
    if (point <= 0) {
        *out++ = '0';
        *out++ = '.';
        std::memset(out, '0', static_cast<size_t>(-point));
        out += -point;
        std::memcpy(out, digits, static_cast<size_t>(length));
        return out + length;
    }
    if (point >= length) {
        std::memcpy(out, digits, static_cast<size_t>(length));
        out += length;
        std::memset(out, '0', static_cast<size_t>(point - length));
        return out + (point - length);
    }
    std::memcpy(out, digits, static_cast<size_t>(point));
    out += point;
    *out++ = '.';
    std::memcpy(out, digits + point, static_cast<size_t>(length - point));
    return out + (length - point);
}

// d.ddd and the exponent, from precision + 1 significant digits.
char *layoutScientific(char *out, bool negative, const char *digits, int exponent, int precision)
{
    if (negative)
        *out++ = '-';
    *out++ = digits[0];
    if (precision > 0) {
        *out++ = '.';
        std::memcpy(out, digits + 1, static_cast<size_t>(precision));
        out += precision;
    }
    return writeExponent(out, exponent);
}

} // namespace

char *fixed(char *out, double value, int precision)
{
    if (!std::isfinite(value))
        return special(out, value);
    if (value == 0)
        value = 0; // Qt shows no sign on zero
    if (isSmallInteger(value)) {
        out = integerDigits(out, value);
        if (precision > 0) {
            std::memcpy(out, zeros, static_cast<size_t>(precision + 1));
            out += precision + 1;
        }
        return out;
    }
    const double a = std::fabs(value);
    if (precision <= 15 && a < twoTo53 / exactPowersOfTen[precision]) {
        // Scaled to an integer count of the last decimal: the product is within
        // half an ulp of the exact one, so unless it lies that close to a half,
        // rounding it gives the exact value's rounding (ties go the slow way).
        const double scaled = a * exactPowersOfTen[precision];
        const double whole = std::floor(scaled);
        const double fraction = scaled - whole;
        if (std::fabs(fraction - 0.5) > scaled * 4.5e-16 + 1e-300) {
            const std::uint64_t units = static_cast<std::uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
            char digits[24];
            const int length = static_cast<int>(std::to_chars(digits, digits + sizeof digits, units).ptr - digits);
            if (value < 0)
                *out++ = '-';
            if (length <= precision) {
                *out++ = '0';
                *out++ = '.';
                std::memset(out, '0', static_cast<size_t>(precision - length));
                out += precision - length;
                std::memcpy(out, digits, static_cast<size_t>(length));
                return out + length;
            }
            std::memcpy(out, digits, static_cast<size_t>(length - precision));
            out += length - precision;
            if (precision > 0) {
                *out++ = '.';
                std::memcpy(out, digits + length - precision, static_cast<size_t>(precision));
                out += precision;
            }
            return out;
        }
    }
    if (oddExponent(a) == -(precision + 1)) {
        // Exactly halfway: the text with one more decimal is exact and ends in 5.
        if (value < 0)
            *out++ = '-';
        char *last = std::to_chars(out, end(out), a, std::chars_format::fixed, precision + 1).ptr;
        --last;
        if (precision == 0)
            --last;
        if (roundUp(out, last)) {
            std::memmove(out + 1, out, static_cast<size_t>(last - out));
            *out = '1';
            ++last;
        }
        return last;
    }
    return std::to_chars(out, end(out), value, std::chars_format::fixed, precision).ptr;
}

char *scientific(char *out, double value, int precision)
{
    if (!std::isfinite(value))
        return special(out, value);
    if (value == 0)
        value = 0;
    const double a = std::fabs(value);
    char digits[NumberFormat::maxPrecision + 24];
    int exponent = 0;
    if (value != 0 && scaledDigits(a, precision + 1, digits, exponent))
        return layoutScientific(out, value < 0, digits, exponent, precision);
    if (value != 0 && exactTie(a, precision + 1, digits, exponent)) {
        roundTieUp(digits, precision + 1, exponent);
        return layoutScientific(out, value < 0, digits, exponent, precision);
    }
    return std::to_chars(out, end(out), value, std::chars_format::scientific, precision).ptr;
}

char *general(char *out, double value, int precision)
{
    if (precision < 1)
        precision = 1;
    if (!std::isfinite(value))
        return special(out, value);
    if (value == 0) {
        *out = '0';
        return out + 1;
    }
    const double a = std::fabs(value);
    if (a < exactPowersOfTen[precision < 15 ? precision : 15] && value == std::trunc(value))
        return integerDigits(out, value);
    char digits[NumberFormat::maxPrecision + 24];
    int exponent = 0;
    if (scaledDigits(a, precision, digits, exponent))
        return layoutGeneral(out, value < 0, digits, precision, exponent, precision);
    if (!exactTie(a, precision, digits, exponent))
        return std::to_chars(out, end(out), value, std::chars_format::general, precision).ptr;
    const int length = roundTieUp(digits, precision, exponent);
    return layoutGeneral(out, value < 0, digits, length, exponent, precision);
}

QByteArray toBytes(double value, char format, int precision)
{
    char buf[bufferSize];
    char *last = format == 'f' ? fixed(buf, value, precision)
                 : format == 'e' ? scientific(buf, value, precision)
                                 : general(buf, value, precision);
    return QByteArray(buf, static_cast<int>(last - buf));
}

} // namespace NumberFormat
