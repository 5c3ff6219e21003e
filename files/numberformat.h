#ifndef VORANTIX_NUMBERFORMAT_H
#define VORANTIX_NUMBERFORMAT_H

#include <QByteArray>

// Number texts of the export files, byte for byte those of QString::number in the
// formats 'f', 'e' and 'g', written into a caller's buffer at a fraction of the cost.
// std::to_chars does the work; on top of it sit the three places where Qt differs:
// an exact halfway value rounds away from zero (to_chars rounds it to even), zero
// never carries a minus sign, and NaN is always "nan".
namespace NumberFormat {

// Room enough for any finite double in fixed form with up to maxPrecision decimals.
constexpr int maxPrecision = 17;
constexpr int bufferSize = 352;

// Each writes the text at out and returns the end; out must hold bufferSize bytes.
// precision is limited to 0..maxPrecision ('g': 1..maxPrecision).
char *fixed(char *out, double value, int precision);      // QString::number(v, 'f', p)
char *scientific(char *out, double value, int precision); // QString::number(v, 'e', p)
char *general(char *out, double value, int precision);    // QString::number(v, 'g', p)

// The same as Latin-1 bytes, for callers outside the hot loops.
QByteArray toBytes(double value, char format, int precision);

} // namespace NumberFormat

#endif
