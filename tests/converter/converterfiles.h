#ifndef VORANTIX_TESTS_CONVERTERFILES_H
#define VORANTIX_TESTS_CONVERTERFILES_H

// Small oscillogram files for the converter tests, written into a temporary
// folder, and what the tests read back of a ".csd" file.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QVector>

namespace ConverterFiles {

// A Tektronix-style CSV: instrument lines, the "TIME,CH1,..." header, then one row
// per point; channel c (from 0) holds 100 * (c + 1) + point.
inline QByteArray tekCsv(int channels, int points)
{
    QByteArray text("Model,MDO3024\nFirmware Version,1.26\n\nWaveform Type,ANALOG\nHorizontal Units,s\nTIME");
    for (int c = 1; c <= channels; ++c)
        text += ",CH" + QByteArray::number(c);
    text += '\n';
    for (int i = 0; i < points; ++i) {
        text += QByteArray::number(-0.001 + i * 1e-6, 'e', 6);
        for (int c = 0; c < channels; ++c)
            text += ',' + QByteArray::number(100 * (c + 1) + i);
        text += '\n';
    }
    return text;
}

// A LeCroy-style ASCII channel file: a title line, "Time Ampl", rows with CR LF.
inline QByteArray lecroyDat(int points)
{
    QByteArray text("LECROY ASCII\r\nTime Ampl\r\n");
    for (int i = 0; i < points; ++i)
        text += QByteArray::number(i * 0.5) + ' ' + QByteArray::number(7 + i) + "\r\n";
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

// The names of the "#N" line and the values of every "#C" record.
struct Csdf
{
    bool ok = false;
    QStringList names;
    QVector<QVector<double>> rows;
};

inline Csdf readCsdf(const QString &path)
{
    Csdf result;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return result;
    const QList<QByteArray> lines = f.readAll().split('\n');
    int i = lines.indexOf("#N");
    if (i < 0 || i + 1 >= lines.size())
        return result;
    for (QByteArray name : lines[i + 1].split(' ')) {
        name.replace("'\"", "").replace("\"'", "");
        result.names.append(QString::fromLocal8Bit(name));
    }
    QVector<double> *row = nullptr;
    for (int k = i + 2; k < lines.size(); ++k) {
        const QByteArray &line = lines[k];
        if (line.startsWith("#C")) {
            result.rows.append(QVector<double>());
            row = &result.rows.last();
        } else if (line == "#;") {
            result.ok = true;
        } else if (row && !line.isEmpty()) {
            for (const QByteArray &cell : line.split(' ')) {
                if (!cell.isEmpty())
                    row->append(cell.split(':').first().toDouble());
            }
        }
    }
    return result;
}

} // namespace ConverterFiles

#endif
