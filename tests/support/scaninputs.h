#ifndef VORANTIX_SCANINPUTS_H
#define VORANTIX_SCANINPUTS_H

// Generated text logs that once made the text reader's scans grow with cells x lines
// or with the square of the columns; shared by the reader's tests and vorantix_bench.
#include <QByteArray>

namespace ScanInputs {

// Appends time and value samples, each between `before` and `after`, until `out`
// holds at least `bytes` bytes.
inline QByteArray appendSamples(QByteArray out, int bytes, const char *before, const char *after)
{
    for (int i = 0; out.size() < bytes; ++i) {
        out += before;
        out += QByteArray::number(-1e-3 + i * 4e-9, 'e', 7);
        out += ',';
        out += QByteArray::number((i % 200) * 0.02 - 2.0, 'f', 2);
        out += after;
    }
    return out;
}

// A Tektronix CSV re-saved with CR line ends: no LF in the whole file.
inline QByteArray crOnlyOscillogram(int bytes)
{
    return appendSamples("Model,MDO3024\rFirmware Version,1.26\r\rWaveform Type,ANALOG\rPoint Format,Y\r"
                         "Horizontal Units,s\rHorizontal Scale,0.0002\rSample Interval,4e-09\r"
                         "Record Length,2500000\rGating,0.0% to 100.0%\r\rTIME,CH1\r",
                         bytes, "", "\r");
}

// An older Tektronix point list (label, value, unit, time, value, trailing ',')
// re-saved with CR line ends: its one line holds numbers between the CRs.
inline QByteArray crOnlyPointList(int bytes)
{
    return appendSamples("Record Length,2.500000e+03,Points,-0.000500000000,0.00240,\r"
                         "Sample Interval,4.000000e-07,s,-0.000499600000,0.00240,\r",
                         bytes, ",,,", ",\r");
}

// One line of `cells` cells "a" and no data line.
inline QByteArray cellsWithoutData(int cells)
{
    QByteArray out;
    out.reserve(cells * 2);
    for (int i = 0; i < cells; ++i)
        out += i ? ";a" : "a";
    out += '\n';
    return out;
}

// A header of `columns` names over `rows` rows of two cells "1;2": a few megabytes
// whose missing cells, filled, would take columns x rows samples.
inline QByteArray namesOverShortRows(int columns, int rows)
{
    QByteArray out = "Time";
    out.reserve(columns * 9 + rows * 4);
    for (int c = 1; c <= columns; ++c)
        out += ";P" + QByteArray::number(c);
    out += '\n';
    for (int r = 0; r < rows; ++r)
        out += "1;2\n";
    return out;
}

// A change log of `columns` parameters: a full first row, then rows that each change
// one column in a hundred.
inline QByteArray sparseChangeLog(int columns, int sparseRows)
{
    QByteArray out = "Time";
    for (int c = 1; c <= columns; ++c)
        out += ";P" + QByteArray::number(c);
    out += "\n0";
    for (int c = 0; c < columns; ++c)
        out += ";1";
    out += '\n';
    for (int r = 1; r <= sparseRows; ++r) {
        out += QByteArray::number(r);
        for (int c = 0; c < columns; ++c) {
            out += ';';
            if (c % 100 == r % 100)
                out += QByteArray::number(r + 1);
        }
        out += '\n';
    }
    return out;
}

// `rows` rows of `cells` cells (the time and cells - 1 parameters) under a header.
inline QByteArray wideLog(int rows, int cells)
{
    QByteArray out = "Time";
    for (int c = 1; c < cells; ++c)
        out += ";C" + QByteArray::number(c);
    out += '\n';
    for (int r = 0; r < rows; ++r) {
        out += QByteArray::number(r);
        for (int c = 1; c < cells; ++c)
            out += ';' + QByteArray::number((r * 7 + c) % 97) + ".5";
        out += '\n';
    }
    return out;
}

} // namespace ScanInputs

#endif
