#ifndef VORANTIX_TESTS_CONVERTERFILES_H
#define VORANTIX_TESTS_CONVERTERFILES_H

// Small oscillogram files for the converter tests, written into a temporary
// folder, and the ".csd" files the converter must make of them.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVector>

namespace ConverterFiles {

// The time of point i of tekCsv, and the value of channel c (from 0) at point i in
// a file made with `base`: non-integer, and exact in binary, so that what the
// converter writes can be told in advance.
inline double tekTime(int i)
{
    return 0.125 + i * 0.5;
}
inline double tekValue(int base, int c, int i)
{
    return base * 1000 + 100 * (c + 1) + i + 0.25 * (c + 1);
}

// A Tektronix-style CSV: instrument lines, the "TIME,CH1,..." header, then one row
// per point with tekTime and tekValue.
inline QByteArray tekCsv(int channels, int points, int base = 0)
{
    QByteArray text("Model,MDO3024\nFirmware Version,1.26\n\nWaveform Type,ANALOG\nHorizontal Units,s\nTIME");
    for (int c = 1; c <= channels; ++c)
        text += ",CH" + QByteArray::number(c);
    text += '\n';
    for (int i = 0; i < points; ++i) {
        text += QByteArray::number(tekTime(i), 'e', 6);
        for (int c = 0; c < channels; ++c)
            text += ',' + QByteArray::number(tekValue(base, c, i), 'f', 2);
        text += '\n';
    }
    return text;
}

// A LeCroy-style ASCII channel file: a title line, "Time Ampl", rows with CR LF;
// point i at the time 0.5 * i with the value 7.25 + i.
inline QByteArray lecroyDat(int points)
{
    QByteArray text("LECROY ASCII\r\nTime Ampl\r\n");
    for (int i = 0; i < points; ++i)
        text += QByteArray::number(i * 0.5) + ' ' + QByteArray::number(7.25 + i) + "\r\n";
    return text;
}

inline QString write(const QString &folder, const QString &name, const QByteArray &bytes)
{
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Files of these names in the folder, each the same Tektronix-style CSV: the files
// of one oscilloscope panel.
inline QStringList tekFiles(const QString &folder, const QStringList &names, int channels, int points)
{
    QStringList paths;
    for (const QString &name : names)
        paths.append(write(folder, name, tekCsv(channels, points)));
    return paths;
}

// A panel's files "p<panel>_0.csv" ... in the folder, with four channels each.
inline QStringList panelFiles(const QString &folder, int panel, int count, int points = 20)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names.append(QStringLiteral("p%1_%2.csv").arg(panel).arg(i));
    return tekFiles(folder, names, 4, points);
}

// A ".csd" file as the converter must write it, built from what the inputs hold
// (not from the writer): the header titled after `source`, the names, then for
// point i the key keys[i] and the values rows[i]. Line 4 carries the time of
// writing; it is left as "TIME=" and checked by its form only (csdMatches).
inline QStringList expectedCsd(const QString &source, const QStringList &names, const QVector<double> &keys,
                               const QVector<QVector<double>> &rows)
{
    QStringList lines{QStringLiteral("#H"), QStringLiteral("SOURCE='ADVANCED ANALYSIS OPTIMIZER' VERSION='PROG_VERSION_STR'"),
                      QStringLiteral("TITLE='** CSDF File generated from %1  **'").arg(source), QStringLiteral("TIME="),
                      QStringLiteral("ANALYSIS='Transient Analysis' SERIALNO=''"),
                      QStringLiteral("COMPLEXVALUES='NO' NODES='%1'").arg(names.size()),
                      QStringLiteral("SWEEPVAR='Time' SWEEPMODE='VAR_STEP'"),
                      QStringLiteral("XBEGIN='%1' XEND='%2'")
                          .arg(QString::number(keys.value(0), 'e', 6), QString::number(keys.value(keys.size() - 1), 'e', 6)),
                      QStringLiteral("FORMAT='0 VOLTSorAMPS;EFLOAT : NODEorBRANCH;NODE '"), QStringLiteral("#N")};
    QStringList quoted;
    for (const QString &name : names)
        quoted.append(QStringLiteral("'\"") + name + QStringLiteral("\"'"));
    lines.append(quoted.join(QLatin1Char(' ')));
    for (int i = 0; i < keys.size(); ++i) {
        lines.append(QStringLiteral("#C ") + QString::number(keys[i], 'e', 7) + QLatin1Char(' ') +
                     QString::number(names.size()));
        QStringList values;
        for (double v : rows.value(i))
            values.append(QString::number(v, 'f', 7));
        lines.append(values.join(QLatin1Char(' ')));
    }
    lines.append(QStringLiteral("#;"));
    return lines;
}

// The expectation for a Tek file of tekCsv converted on its own: `points` points,
// channels named `names`, values of `base`.
inline QStringList expectedTekCsd(const QString &source, const QStringList &names, int points, int base = 0)
{
    QVector<double> keys;
    QVector<QVector<double>> rows;
    for (int i = 0; i < points; ++i) {
        keys.append(tekTime(i));
        QVector<double> row;
        for (int c = 0; c < names.size(); ++c)
            row.append(tekValue(base, c, i));
        rows.append(row);
    }
    return expectedCsd(source, names, keys, rows);
}

// The lines of a file (every line ended by a line feed, none after the last).
inline QStringList csdLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("<not opened: %1>").arg(path)};
    QString text = QString::fromLocal8Bit(f.readAll());
    if (!text.endsWith(QLatin1Char('\n')))
        return {QStringLiteral("<no line feed at the end>")};
    text.chop(1);
    return text.split(QLatin1Char('\n'));
}

// Whether the file holds exactly `expected`, with line 4 in the form of a time and
// a date of writing. On a difference the first differing line is in `why`.
inline bool csdMatches(const QString &path, const QStringList &expected, QString *why = nullptr)
{
    QStringList lines = csdLines(path);
    static const QRegularExpression written(
        QStringLiteral("^TIME='\\d\\d:\\d\\d:\\d\\d' DATE='[1-9]\\d?/[1-9]\\d?/\\d{4}' TEMPERATURE='27'$"));
    if (lines.size() > 3 && written.match(lines[3]).hasMatch())
        lines[3] = QStringLiteral("TIME=");
    for (int i = 0; i < qMax(lines.size(), expected.size()); ++i) {
        if (lines.value(i) != expected.value(i)) {
            if (why)
                *why = QStringLiteral("%1 line %2: \"%3\", expected \"%4\"")
                           .arg(path)
                           .arg(i + 1)
                           .arg(lines.value(i, QStringLiteral("<none>")), expected.value(i, QStringLiteral("<none>")));
            return false;
        }
    }
    return true;
}

} // namespace ConverterFiles

// The file at `path` holds exactly the lines `expected` (see csdMatches).
#define VERIFY_CSD(path, expected)                                                                                     \
    do {                                                                                                               \
        QString why_;                                                                                                  \
        QVERIFY2(ConverterFiles::csdMatches(path, expected, &why_), qPrintable(why_));                                 \
    } while (false)

#endif
