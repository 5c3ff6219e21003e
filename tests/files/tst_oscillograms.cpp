// Oscillograms as the instruments write them, opened through the file layer in batch
// mode under their filters: LeCroy ASCII exports (space, tab and comma forms, several
// segments), Tektronix TDS/TBS 6-column files and a CR-only Tektronix CSV. And every
// other text file of the suite read under every text filter, compared with what the
// reader made of it before the oscilloscope layouts were known
// (files/data/text_fixture_digests.txt).
//
// VORANTIX_WRITE_DIGESTS=<path> writes the digests of the current reader to <path>
// instead of comparing them.
#include "data/logparam.h"
#include "files/fileoperations.h"
#include "files/opendispatch.h"
#include "files/textlogopen.h"
#include "files/textlogreader.h"

#include "generatedlogdevice.h"

#include "../converter/converterfiles.h"
#include "paramcolumns.h"
#include "testapp.h"
#include "testworkdir.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QLoggingCategory>
#include <QtTest>

#include <cstring>
#include <functional>


namespace {

// Everything a read leaves in the parameters, as text, the samples and keys by their bits.
QByteArray describe(const QVector<LogParam *> &list)
{
    QByteArray out;
    const auto bits = [](double v) {
        quint64 u = 0;
        std::memcpy(&u, &v, sizeof u);
        return QByteArray::number(u, 16);
    };
    for (const LogParam *p : list) {
        out += p->name.toUtf8() + '|' + p->colour.name().toLatin1() + '|' + QByteArray::number(p->enabled) + '|'
               + QByteArray::number(p->isTimeColumn) + '|' + QByteArray::number(p->keysInMsec) + '|'
               + bits(p->keyOffset) + '|' + bits(p->keyStep) + '|' + QByteArray::number(p->iqEnabled) + '|'
               + QByteArray::number(p->iq) + '|' + bits(p->multiplier) + '|' + p->dataType.toLatin1() + '|'
               + QByteArray::number(p->begin) + '|' + QByteArray::number(p->end) + '|'
               + QByteArray::number(p->count) + '|';
        for (double v : p->samples)
            out += bits(v) + ',';
        out += '|';
        for (const QDateTime &t : p->timeStamps)
            out += t.toString(Qt::ISODateWithMs).toLatin1() + ',';
        out += '\n';
    }
    return out;
}

// What the file layer's reader is told under each text filter (the automatic filter
// goes on as 2 or 7 by the suffix).
TextLogOptions filterOptions(int filter)
{
    TextLogOptions options;
    options.threads = 1;
    const char delimiters[] = {';', ',', ' ', '\t'};
    if (filter >= 3 && filter <= 6)
        options.delimiter = delimiters[filter - 3];
    if (filter == 7 || filter == 8) {
        options.keysInSeconds = true;
        options.scopeLayout =
            filter == 7 ? TextLogOptions::ScopeLayout::LeCroy : TextLogOptions::ScopeLayout::Tek;
    }
    return options;
}

// The number of parameters (or "-" when nothing was read) and a hash of what they hold.
QByteArray digestOf(const QVector<LogParam *> *list)
{
    if (!list)
        return "-";
    return QByteArray::number(list->size()) + ' '
           + QCryptographicHash::hash(describe(*list), QCryptographicHash::Sha1).toHex().left(20);
}

// One line per file and filter, of what the reader makes of it with that filter's options.
QByteArray digest(const QString &path, int filter)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "?";
    TextLogReader reader(filterOptions(filter));
    quint32 counter = 0;
    const TextLogReader::Result result = reader.read(file, nullptr, nullptr, counter);
    if (result.status != TextLogReader::Status::Read)
        return "-";
    return digestOf(&result.params.items());
}

// The same of what the file layer opens under the filter, in batch mode.
QByteArray openedDigest(const QString &path, int filter)
{
    FileOperations files;
    files.batchMode = true;
    return digestOf(files.open(path, filter));
}

// The text files of the suite: the fixtures below tests/files/data and tests/plot/data
// (the binary logs aside) and the generated oscillograms of the converter tests.
QStringList textFiles(const TestWorkDir &work, QStringList &labels)
{
    QStringList paths;
    for (const QString &folder : {QStringLiteral("files/data"), QStringLiteral("plot/data")}) {
        QDir dir(TestWorkDir::fixture(folder));
        for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
            if (name.endsWith(QLatin1String(".bin")) || name == QLatin1String("text_fixture_digests.txt")
                || name == QLatin1String("shaped_plain_log_digests.txt"))
                continue;
            paths << dir.filePath(name);
            labels << folder + QLatin1Char('/') + name;
        }
    }
    const QString generated = work.filePath(QStringLiteral("generated"));
    paths << ConverterFiles::write(generated, QStringLiteral("tek4x20.csv"), ConverterFiles::tekCsv(4, 20))
          << ConverterFiles::write(generated, QStringLiteral("tek1x3.csv"), ConverterFiles::tekCsv(1, 3))
          << ConverterFiles::write(generated, QStringLiteral("C1lecroy.dat"), ConverterFiles::lecroyDat(6));
    labels << QStringLiteral("generated/tek4x20.csv") << QStringLiteral("generated/tek1x3.csv")
           << QStringLiteral("generated/C1lecroy.dat");
    return paths;
}

// Plain logs shaped like captures: rows with empty first cells at the start, in the
// middle and at the end of the head's first 100 lines, in the five- and six-cell
// forms, totals rows, matrix exports, first cells that begin with an instrument's
// name, the instruments' labels as column names. Each with LF line ends, and again
// with CR and CR CR LF line ends and in UTF-16 (with CR LF).
QList<QPair<QString, QByteArray>> shapedPlainLogs()
{
    const auto rows = [](int from, int count, const char *format) {
        QByteArray out;
        for (int k = from; k < from + count; ++k)
            out += QByteArray(format).replace("%k", QByteArray::number(k)).replace("%h", QByteArray::number(k * 0.5));
        return out;
    };
    QList<QPair<QString, QByteArray>> shapes{
        {"gps fix lost", "lat,lon,alt,speed,course\n,,,0.0,0.0\n,,,0.0,0.0\n" + rows(1, 20, "55.%k,37.%k,1%k,%h,%k\n")},
        {"totals row", "Item,Qty,Price,Sum,Avg\n" + rows(1, 30, "%k,1,%h,%k,%h\n") + ",,,1234.5,61.7\n"},
        {"one row of empty cells among eight columns",
         "Time,A,B,C,D,E,F,G\n" + rows(1, 9, "%k,1,2,3,4,5,6,%h\n") + ",,,1.5,2.5\n" + rows(10, 10, "%k,1,2,3,4,5,6,%h\n")},
        {"labels left empty in the first rows",
         "Note,Tag,Mode,Time,Value\n,,,0.000,1.5\n,,,0.001,1.6\n" + rows(2, 10, "n%k,t,m,0.00%k,%h\n")},
        {"every row of five cells", ",,,3,4\n0,1,2,3,4\n1,1,2,5,6\n"},
        {"matrix export", ",,,400,500\nS1,d,o,0.1,0.2\nS2,d,o,0.3,0.4\n"},
        {"six cells, the sixth empty", "a,b,c,t,v,\n,,,0.1,0.2,\n" + rows(1, 10, "%k,%k,%k,0.%k,%h,\n")},
        {"empty first cells at line 100", "Time,A,B,C,D\n" + rows(1, 98, "%k,1,2,3,%h\n") + ",,,5,6\n" + rows(99, 5, "%k,1,2,3,%h\n")},
        {"empty first cells at line 101", "Time,A,B,C,D\n" + rows(1, 99, "%k,1,2,3,%h\n") + ",,,5,6\n"},
        {"empty first cells after a header of 4096 bytes",
         "Time," + QByteArray(4085, 'x') + ",B,C,D\n,,,1.5,2.5\n" + rows(1, 5, "%k,1,2,3,%h\n")},
        {"empty first cells after a header of 4097 bytes",
         "Time," + QByteArray(4086, 'x') + ",B,C,D\n,,,1.5,2.5\n" + rows(1, 5, "%k,1,2,3,%h\n")},
        {"LECROY first cell, ';'", "LECROY_CH1;B;C\n0;1;2\n1;2;3\n"},
        {"LECROY first cell, ','", "LECROY,Ampl,Time\n0,1,2\n1,2,3\n"},
        {"LECROY first cell, tab", "LECROY_CH1\tB\n0\t1\n1\t2\n"},
        {"Tektronix first cell", "Tektronix TDS2012,CH1,CH2,Time,Value\n0,1,2,3,4\n1,2,3,4,5\n"},
        {"TDS first cell, empty cells", "TDS2012,,,0.1,0.2\n,,,0.2,0.3\n,,,0.3,0.4\n"},
        {"instrument labels as column names",
         "Source,Record Length,Sample Interval,Time,Value\nCH1,2500,0.0001,0.1,0.2\nCH2,2500,0.0001,0.2,0.3\n"},
        {"instrument labels as two column names", "Record Length,Sample Interval\n1,2\n2,3\n"},
        {"instrument label and its value as a header", "Source,CH1,,Time,Value\n,,,0.1,0.2\n,,,0.2,0.3\n"},
        {"\"Record Length\" beside a column name", "Record Length,Volt,,Time,Value\n1,2,,3,4\n2,3,,4,5\n"},
    };
    const auto utf16 = [](const QByteArray &bytes) {
        const QString text = QString::fromLatin1(bytes);
        return QByteArray("\xff\xfe") + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    };
    QList<QPair<QString, QByteArray>> out;
    for (const auto &shape : shapes) {
        const QByteArray &lf = shape.second;
        out << shape << qMakePair(shape.first + ", CR", QByteArray(lf).replace('\n', '\r'))
            << qMakePair(shape.first + ", CR CR LF", QByteArray(lf).replace("\n", "\r\r\n"))
            << qMakePair(shape.first + ", UTF-16", utf16(QByteArray(lf).replace("\n", "\r\n")));
    }
    return out;
}

} // namespace

class TestOscillograms : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("vorantix.files.debug=false"));
        // The digests hold the date cells' seconds, taken in UTC.
        qputenv("TZ", "UTC");
    }

    void scopeLayouts_data();
    void scopeLayouts();
    void lecroyBlockPastTheHeadLines();
    void roundedTimes_data();
    void roundedTimes();
    void readIndex_data();
    void readIndex();
    void capturesUnderEveryScopeEntry_data();
    void capturesUnderEveryScopeEntry();
    void damagedCapturesReadByTheirRulesOrRefused_data();
    void damagedCapturesReadByTheirRulesOrRefused();
    void editedCapturesReadByTheirRules_data();
    void editedCapturesReadByTheirRules();
    void automaticEntryReadsOtherFilesAsBefore();
    void textFilesReadAsBefore();
    void shapedPlainLogsReadAsBefore();
    void dispatchReadsTheHeadAlone_data();
    void dispatchReadsTheHeadAlone();
};

void TestOscillograms::scopeLayouts_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<Columns>("samples");
    QTest::addColumn<double>("keyOffset");
    QTest::addColumn<double>("keyStep");

    const QVector<double> lecroy{0.00218448, -0.0015625, 0.125, 1.5};
    for (const char *form : {"space", "tab", "comma"}) {
        const QString fixture = QStringLiteral("lecroy_ascii_%1.dat").arg(QLatin1String(form));
        QTest::addRow("LeCroy %s form", form) << fixture << 7 << QStringList{"Ampl"} << Columns{lecroy} << -2.5e-6
                                              << -2.4e-6 - -2.5e-6;
        // The automatic filter takes a ".dat" file as a LeCroy channel.
        QTest::addRow("LeCroy %s form, automatic filter", form)
            << fixture << 0 << QStringList{"Ampl"} << Columns{lecroy} << -2.5e-6 << -2.4e-6 - -2.5e-6;
    }
    QTest::newRow("LeCroy, two segments one after the other")
        << QStringLiteral("lecroy_ascii_two_segments.dat") << 7 << QStringList{"Ampl"}
        << Columns{{0.5, 0.25, -0.75, 2, 3, 4}} << 1e-6 << 2e-6 - 1e-6;
    QTest::newRow("Tektronix 6-column")
        << QStringLiteral("tek_tds_6column.csv") << 8 << QStringList{"CH1"}
        << Columns{{-0.12, -0.08, -0.04, 0, 0.04, 0.08, 0.12, -0.12, -0.08, -0.04, 0, 0.04, 0.08, 0.12, -0.12, -0.08,
                    -0.04, 0, 0.04, 0.08}}
        << -0.05 << -0.03 - -0.05;
    QTest::newRow("Tektronix 6-column, units in column C")
        << QStringLiteral("tek_tds_6column_units.csv") << 8 << QStringList{"CH2"}
        << Columns{{0.0024, 0.0032, -0.008, 0.016, 0.24, 0, -0.12, 0.5, 1.25, -2}} << -0.0005
        << -0.0004996 - -0.0005;
    // Not a TDS file: read as at any CSV entry, its keys in milliseconds under the
    // automatic one, in seconds under the Tektronix one.
    for (int filter : {0, 2, 8})
        QTest::addRow("\"Record Length\" plain log, filter %d", filter)
            << QStringLiteral("tek_record_length_log.csv") << filter << QStringList{"Volt"} << Columns{{2, 3, 4}} << 1.0
            << 1.0;
    QTest::newRow("Tektronix CSV with CR line ends")
        << QStringLiteral("tek_cr_only.csv") << 8 << QStringList{"CH2"} << Columns{{0, 0.25, 0.5, -1}} << -5.0
        << 0.5;
    // CR line ends are line ends under every filter.
    QTest::newRow("CR line ends, automatic filter")
        << QStringLiteral("tek_cr_only.csv") << 0 << QStringList{"CH2"} << Columns{{0, 0.25, 0.5, -1}} << -5.0
        << 0.5;
    QTest::newRow("CR line ends, ',' filter")
        << QStringLiteral("tek_cr_only.csv") << 4 << QStringList{"CH2"} << Columns{{0, 0.25, 0.5, -1}} << -5.0
        << 0.5;
}

void TestOscillograms::scopeLayouts()
{
    QFETCH(QString, fixture);
    QFETCH(int, filter);
    TestWorkDir work;
    FileOperations files;
    files.batchMode = true;
    const QVector<LogParam *> *list = files.open(TestWorkDir::fixture(QStringLiteral("files/data/") + fixture), filter);
    QVERIFY(list);
    QTEST(names(*list), "names");
    QTEST(columns(*list), "samples");
    // The oscilloscope filters count in seconds; the CSV filters in milliseconds.
    const int keysInMsec = filter == 7 || filter == 8 || (filter == 0 && fixture.endsWith(".dat")) ? 0 : 1;
    for (const LogParam *p : *list) {
        QTEST(p->keyOffset, "keyOffset");
        QTEST(p->keyStep, "keyStep");
        QCOMPARE(p->keysInMsec, keysInMsec);
        QCOMPARE(p->nSamples(), p->count);
    }
}

// A sequence capture of 300 segments: its column line comes long after the lines the
// layout is otherwise taken from.
void TestOscillograms::lecroyBlockPastTheHeadLines()
{
    QByteArray bytes("LECROYWR640Zi\t640\tWaveform\r\nSegments\t300\tSegmentSize\t2\r\n"
                     "Segment\tTrigTime\tTimeSinceSegment1\r\n");
    for (int k = 1; k <= 300; ++k)
        bytes += "#" + QByteArray::number(k) + "\t08-Nov-2019 23:15:25\t" + QByteArray::number(k * 1e-3) + "\r\n";
    bytes += "Time\tAmpl\r\n";
    QVector<double> expected;
    for (int k = 0; k < 300; ++k) {
        bytes += "1e-006\t" + QByteArray::number(k) + "\r\n2e-006\t0.5\r\n";
        expected << k << 0.5;
    }
    TestWorkDir work;
    FileOperations files;
    files.batchMode = true;
    const QVector<LogParam *> *list = files.open(work.write(QStringLiteral("sequence.dat"), bytes), 7);
    QVERIFY(list);
    QCOMPARE(names(*list), QStringList{"Ampl"});
    QCOMPARE(columns(*list), Columns{expected});
    QCOMPARE(list->first()->keyOffset, 1e-6);
    QCOMPARE(list->first()->keyStep, 2e-6 - 1e-6);
}

void TestOscillograms::roundedTimes_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("filter");
    // 1: the single pass, as the file layer and the converter read; more: the
    // threaded pass over small stretches.
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("rows");
    QTest::addColumn<double>("keyOffset");
    QTest::addColumn<double>("keyStep");

    // Ten rows to each 0.01 s stamp, -5.00 to 5.00: the keys run over the file's range.
    for (int filter : {8, 2, 0, 7}) {
        for (int threads : {1, 4}) {
            if (filter == 0 && threads > 1)
                continue;
            QTest::addRow("times cut to 0.01 s, filter %d, %d thread(s)", filter, threads)
                << QStringLiteral("tek_rounded_times.csv") << filter << threads << 10001 << -5.0 << 0.001;
        }
    }
    for (int threads : {1, 4})
        QTest::addRow("TDS 6-column, times cut, %d thread(s)", threads)
            << QStringLiteral("tek_tds_rounded_times.csv") << 8 << threads << 21 << -0.05 << 0.0025;
    QTest::newRow("TDS 6-column, times cut, automatic filter")
        << QStringLiteral("tek_tds_rounded_times.csv") << 0 << 1 << 21 << -0.05 << 0.0025;
    // The first segment's span: the time going back ends it.
    for (int threads : {1, 4})
        QTest::addRow("LeCroy segments, times cut, %d thread(s)", threads)
            << QStringLiteral("lecroy_ascii_rounded_segments.dat") << 7 << threads << 10 << 0.0 << 0.05;
}

void TestOscillograms::roundedTimes()
{
    QFETCH(QString, fixture);
    QFETCH(int, filter);
    QFETCH(int, threads);
    QFETCH(int, rows);
    QFETCH(double, keyOffset);
    QFETCH(double, keyStep);
    const QString path = TestWorkDir::fixture(QStringLiteral("files/data/") + fixture);
    TestWorkDir work;
    FileOperations files;
    files.batchMode = true;
    TextLogReader::Result result;
    const QVector<LogParam *> *list = nullptr;
    if (threads == 1) {
        list = files.open(path, filter);
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        TextLogOptions options = filterOptions(filter);
        options.threads = threads;
        TextLogReader reader(options);
        reader.setChunkBytes(64);
        quint32 counter = 0;
        result = reader.read(file, nullptr, nullptr, counter);
        QCOMPARE(int(result.status), int(TextLogReader::Status::Read));
        list = &result.params.items();
    }
    QVERIFY(list);
    QVERIFY(!list->isEmpty());
    for (const LogParam *p : *list) {
        QCOMPARE(p->count, rows);
        QCOMPARE(p->keyOffset, keyOffset);
        QCOMPARE(p->keyStep, keyStep);
    }
}

void TestOscillograms::readIndex_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("filter");
    QTest::addColumn<int>("index");

    const QByteArray tds("Record Length,2.000000e+01,, -0.05, -0.12,\r\nSample Interval,2.0e-02,, -0.03, -0.08,\r\n");
    const QByteArray lecroy("LECROYWR640Zi,640,Waveform\r\nSegments,1,SegmentSize,2\r\nTime,Ampl\r\n0,1\r\n1,2\r\n");
    const QByteArray plain("TIME,CH1\r\n0,1\r\n1,2\r\n");
    QTest::newRow("plain CSV, automatic") << plain << "csv" << 0 << 2;
    QTest::newRow("plain .dat, automatic") << plain << "dat" << 0 << 7;
    QTest::newRow("plain .txt, automatic: refused") << plain << "txt" << 0 << -1;
    QTest::newRow("plain CSV, Tek entry") << plain << "csv" << 8 << 8;
    QTest::newRow("plain CSV, LeCroy entry") << plain << "csv" << 7 << 7;
    QTest::newRow("TDS .csv, automatic") << tds << "csv" << 0 << 8;
    QTest::newRow("TDS .CSV, automatic") << tds << "CSV" << 0 << 8;
    QTest::newRow("TDS .dat, automatic") << tds << "dat" << 0 << 8;
    QTest::newRow("TDS, LeCroy entry") << tds << "csv" << 7 << 8;
    QTest::newRow("TDS after a byte-order mark") << QByteArray("\xef\xbb\xbf") + tds << "csv" << 0 << 8;
    QTest::newRow("TDS, ',' entry") << tds << "csv" << 4 << 8;
    QTest::newRow("TDS, CSV entry") << tds << "csv" << 2 << 8;
    QTest::newRow("TDS, blank entry") << tds << "csv" << 5 << 8;
    QTest::newRow("TDS named .bin: a binary log") << tds << "bin" << 0 << 1;
    QTest::newRow("\"Record Length\" not the first cell")
        << QByteArray("Name,Record Length\r\n0,1\r\n") << "csv" << 0 << 2;
    QTest::newRow("LeCroy .csv, automatic") << lecroy << "csv" << 0 << 7;
    QTest::newRow("LeCroy .txt, automatic") << lecroy << "txt" << 0 << 7;
    QTest::newRow("LeCroy, Tek entry") << lecroy << "csv" << 8 << 7;
    QTest::newRow("LeCroy, tab entry") << lecroy << "csv" << 6 << 7;
    QTest::newRow("LeCroy, CSV entry") << lecroy << "csv" << 2 << 7;
    QTest::newRow("LeCroy, ';' entry") << lecroy << "csv" << 3 << 7;
    QTest::newRow("plain CSV, ';' entry") << plain << "csv" << 3 << 3;
    QTest::newRow("unknown entry") << tds << "csv" << 9 << 9;
    QTest::newRow("LeCroy with CR line ends") << QByteArray(lecroy).replace("\r\n", "\r") << "csv" << 0 << 7;
    // An export is known by its form, the title line and then its segments or its
    // column line; one without its column line is then refused by its rules.
    const QByteArray noColumnLine("LECROYWR640Zi,640,Waveform\r\nSegments,1,SegmentSize,2\r\n"
                                  "Segment,TrigTime,TimeSinceSegment1\r\n#1,08-Nov-2019 23:15:25,0\r\n0,1\r\n");
    QTest::newRow("LeCroy without its column line, automatic") << noColumnLine << "csv" << 0 << 7;
    QTest::newRow("LeCroy without its column line, ',' entry") << noColumnLine << "csv" << 4 << 7;
    QTest::newRow("LeCroy, its segments line dropped")
        << QByteArray("LECROYWR640Zi,640,Waveform\r\nSegment,TrigTime,TimeSinceSegment1\r\n") << "csv" << 2 << 7;
    QTest::newRow("LeCroy, a blank line and its segments in capitals")
        << QByteArray("LECROYWR640Zi,640,Waveform\r\n  \r\nSEGMENTS,1,SEGMENTSIZE,2\r\n") << "csv" << 0 << 7;
    QTest::newRow("LeCroy, a segment's line next") << QByteArray("LECROYWR640Zi\t640\r\n#1\t08-Nov-2019\r\n") << "csv"
                                                  << 6 << 7;
    QTest::newRow("LeCroy title, then its column line") << QByteArray("LECROY\r\nTime Ampl\r\n0 1\r\n") << "csv" << 5
                                                       << 7;
    // A first cell that merely begins with the title's letters is a plain log's under
    // the CSV entries...
    const QByteArray lecroyCell("LECROY_CH1;B;C\r\n0;1;2\r\n1;2;3\r\n");
    QTest::newRow("LECROY first cell, CSV entry") << lecroyCell << "csv" << 2 << 2;
    QTest::newRow("LECROY first cell, ';' entry") << lecroyCell << "csv" << 3 << 3;
    QTest::newRow("LECROY first cell, ',' entry") << QByteArray("LECROY,Ampl,Time\r\n0,1,2\r\n") << "csv" << 4 << 4;
    QTest::newRow("LECROY first cell, .dat, automatic") << lecroyCell << "dat" << 0 << 7;
    QTest::newRow("a title and a wrong column line") << QByteArray("LECROY ASCII\r\nTime Volts\r\n0 1\r\n") << "csv" << 2
                                                    << 2;
    // ...but under the automatic and the oscilloscope entries the title alone makes an
    // export, as it always did there.
    QTest::newRow("LECROY first cell, automatic") << lecroyCell << "csv" << 0 << 7;
    QTest::newRow("a title and a wrong column line, automatic")
        << QByteArray("LECROY ASCII\r\nTime Volts\r\n0 1\r\n") << "csv" << 0 << 7;
    QTest::newRow("LECROY first cell, Tek entry") << lecroyCell << "csv" << 8 << 7;
    QTest::newRow("LECROY first cell, LeCroy entry") << lecroyCell << "csv" << 7 << 7;
    QTest::newRow("LeCroy title alone, Tek entry") << QByteArray("LECROYWR640Zi,640,Waveform") << "csv" << 8 << 7;
    // A TDS file is known by what the instrument writes at its head: its first line, or
    // its labels; not by its first cell, nor by the shape of its rows.
    QTest::newRow("\"Record Length\" plain log") << QByteArray("Record Length,Volt\r\n1,2\r\n2,3\r\n") << "csv" << 0
                                                << 2;
    QTest::newRow("\"Record Length\" and no number, five cells")
        << QByteArray("Record Length,abc,, -0.05, -0.12,\r\n1,2,3,4,5\r\n") << "csv" << 2 << 2;
    QTest::newRow("\"Record Length\" plain log, Tek entry")
        << QByteArray("Record Length,Volt\r\n1,2\r\n2,3\r\n") << "csv" << 8 << 8;
    QTest::newRow("\"Record Length\" line alone") << QByteArray("Record Length,2.0e+01,, -0.05, -0.12,\r\n") << "csv"
                                                 << 0 << 8;
    QTest::newRow("head line, garbage after it")
        << QByteArray("Record Length,2.5e+03,,  -0.05,   0.00000,\r\n\x01\x02\xff,#\r\n") << "csv" << 2 << 8;
    QTest::newRow("TDS with CR CR LF line ends") << QByteArray(tds).replace("\r\n", "\r\r\n") << "csv" << 0 << 8;
    QTest::newRow("TDS, labels quoted, lower case, no blank")
        << QByteArray("\"recordlength\",2.0e+01,, -0.05, -0.12,\r\n") << "csv" << 7 << 8;
    QTest::newRow("TDS, a blank line before its head") << QByteArray("\r\n") + tds << "csv" << 0 << 8;
    QTest::newRow("rows of points alone") << QByteArray(",,,0.01,0.5,\r\n,,,0.02,0.6,\r\n") << "csv" << 0 << 2;
    QTest::newRow("rows of points, no sixth cell") << QByteArray(",,,0.01,0.5\n,,,0.02,0.6\n") << "dat" << 0 << 7;
    QTest::newRow("rows of points, ',' entry") << QByteArray(",,,0.01,0.5,\r\n,,,0.02,0.6,\r\n") << "csv" << 4 << 4;
    QTest::newRow("TDS with its first line dropped")
        << QByteArray("Sample Interval,2.0e-02,, -0.03, -0.08,\r\nTrigger Point,2.5e+00,, -0.01, -0.04,\r\n") << "csv"
        << 3 << 8;
    QTest::newRow("TDS labels in lower case, the first line dropped")
        << QByteArray("sample interval,2.0e-02,, -0.03, -0.08,\r\ntrigger point,2.5e+00,, -0.01, -0.04,\r\n") << "csv"
        << 0 << 8;
    QTest::newRow("\"Record Length\" beside a name, another label next")
        << QByteArray("Record Length,Volt\r\nTrigger Point,2\r\n2,3\r\n") << "csv" << 0 << 2;
    QTest::newRow("the head's first two lines cut to their labels and values")
        << QByteArray("Record Length,2500\r\nSample Interval,0.001\r\nTime,A\r\n0,1\r\n") << "csv" << 2 << 8;
    QTest::newRow("a label without its value")
        << QByteArray("Source,,, -0.03, -0.08,\r\nVertical Units,V,, -0.01, -0.04,\r\n") << "csv" << 0 << 2;
    QTest::newRow("two of the head's labels beside values, in order")
        << QByteArray("Source,Record Length,,Time,Value\r\nModel Number,TDS2012,,0.1,0.2\r\n") << "csv" << 2 << 8;
    QTest::newRow("one TDS label as a column name") << QByteArray("Source,Time,Value\r\n1,0.1,0.2\r\n") << "csv" << 0
                                                   << 2;
    QTest::newRow("a row of points with a value that is no number")
        << QByteArray(",,,0.01,x,\r\n,,,0.02,y,\r\n") << "csv" << 0 << 2;
    QTest::newRow("a row with a seventh cell") << QByteArray(",,,0.01,0.5,,\r\n") << "csv" << 0 << 2;
    // Its rules then refuse it at its first line.
    QTest::newRow("head line joined to the next by a CR alone")
        << QByteArray("Record Length,2.0e+01,, -0.05, -0.12,\r,,, -0.03, -0.08,\n") << "csv" << 2 << 8;
    // No capture has a line past 4 KiB: its first one ends the search.
    QTest::newRow("a long line before rows of points")
        << QByteArray(5000, 'x') + "\r\n,,,0.01,0.5,\r\n,,,0.02,0.6,\r\n" << "csv" << 0 << 2;
    QTest::newRow("head line past the second line") << QByteArray("TIME,CH1\r\n") + tds << "csv" << 0 << 2;
    QTest::newRow("TDS with its first line cut")
        << QByteArray("Record Length,2.5e+03\r\nSample Interval,2.0e-02,, -0.03, -0.08,\r\n") << "csv" << 0 << 8;
    QTest::newRow("TDS with CR line ends") << QByteArray(tds).replace("\r\n", "\r") << "csv" << 0 << 8;
    QTest::newRow("TDS, labels with blanks around them")
        << QByteArray(" Record Length ,2.0e+01,, -0.05, -0.12,\nSample Interval\t,2.0e-02,, -0.03, -0.08,\n") << "csv" << 0
        << 8;
    QTest::newRow("TDS labels in other lines") << QByteArray("Sample Interval,2.0e-02,, -0.03, -0.08,\r\n") + tds << "csv"
                                               << 0 << 2;
    // A UTF-16 file is read as UTF-8, and its head judged so.
    const auto utf16 = [](const QByteArray &bytes) {
        const QString text = QString::fromLatin1(bytes);
        return QByteArray("\xff\xfe") + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    };
    QTest::newRow("LeCroy in UTF-16, CSV entry") << utf16(lecroy) << "csv" << 2 << 7;
    QTest::newRow("TDS in UTF-16, CSV entry") << utf16(tds) << "csv" << 2 << 8;
    QTest::newRow("column line without the title") << QByteArray("Time,Ampl\r\n0,1\r\n") << "csv" << 8 << 8;
    QTest::newRow("empty file") << QByteArray() << "csv" << 0 << 2;
}

// The dispatch that the file layer and the converter's tasks read through.
void TestOscillograms::readIndex()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, suffix);
    QFETCH(int, filter);
    QFETCH(int, index);
    TestWorkDir work;
    const QString path = work.write(QStringLiteral("capture.") + suffix, bytes);
    QCOMPARE(OpenDispatch::readIndex(filter, path), index);
    // A missing file is decided by the entry and the suffix alone.
    if (index != 7 && index != 8)
        QCOMPARE(OpenDispatch::readIndex(filter, work.filePath(QStringLiteral("missing.") + suffix)), index);
}

void TestOscillograms::capturesUnderEveryScopeEntry_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("ownEntry");
    QTest::addColumn<QString>("savedAs");
    QTest::newRow("TDS 6-column as .csv") << "tek_tds_6column.csv" << 8 << "TEK00000.CSV";
    QTest::newRow("TDS 6-column with units as .dat") << "tek_tds_6column_units.csv" << 8 << "tds.dat";
    QTest::newRow("LeCroy comma form as .csv") << "lecroy_ascii_comma.dat" << 7 << "capture.csv";
    QTest::newRow("LeCroy tab form as .txt") << "lecroy_ascii_tab.dat" << 7 << "capture.txt";
    QTest::newRow("LeCroy space form as .dat") << "lecroy_ascii_space.dat" << 7 << "C1cap.dat";
    QTest::newRow("LeCroy segments as .csv") << "lecroy_ascii_two_segments.dat" << 7 << "segments.csv";
}

// Every text entry reads a TDS file and a LeCroy export as their own entry does.
void TestOscillograms::capturesUnderEveryScopeEntry()
{
    QFETCH(QString, fixture);
    QFETCH(int, ownEntry);
    QFETCH(QString, savedAs);
    TestWorkDir work;
    const QString original = TestWorkDir::fixture(QStringLiteral("files/data/") + fixture);
    const QString copy = work.write(savedAs, TestWorkDir::read(original));
    FileOperations own;
    own.batchMode = true;
    const QVector<LogParam *> *expected = own.open(original, ownEntry);
    QVERIFY(expected);
    QCOMPARE(expected->first()->keysInMsec, 0);
    const QByteArray wanted = describe(*expected);
    for (int entry : {0, 2, 3, 4, 5, 6, 7, 8}) {
        FileOperations files;
        files.batchMode = true;
        const QVector<LogParam *> *list = files.open(copy, entry);
        QVERIFY2(list, qPrintable(QString::number(entry)));
        QCOMPARE(describe(*list), wanted);
    }
}

void TestOscillograms::damagedCapturesReadByTheirRulesOrRefused_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("index");
    // The line a refused TDS file is refused at; 0 when read.
    QTest::addColumn<int>("line");
    QTest::addColumn<Columns>("samples");
    const QVector<double> tds{-0.12, -0.08, -0.04, 0, 0.04, 0.08, 0.12, -0.12, -0.08, -0.04,
                              0,     0.04,  0.08,  0.12, -0.12, -0.08, -0.04, 0, 0.04, 0.08};
    QVector<double> abc = tds;
    abc[7] = 0;
    // A value cell that is no number reads as the text reader reads such a cell.
    QTest::newRow("TDS, a value replaced by \"abc\"") << "tek_tds_value_abc.csv" << 8 << 0 << Columns{abc};
    QTest::newRow("TDS, a row without its value") << "tek_tds_row_without_value.csv" << 8 << 12 << Columns();
    QTest::newRow("TDS, garbage rows after its labels") << "tek_tds_garbage_rows.csv" << 8 << 18 << Columns();
    QTest::newRow("TDS, its first line cut to two cells") << "tek_tds_first_line_cut.csv" << 8 << 1 << Columns();
    QTest::newRow("LeCroy comma export without its column line")
        << "lecroy_ascii_comma_no_column_line.dat" << 7 << 0 << Columns();
    QTest::newRow("LeCroy tab export without its column line") << "lecroy_ascii_tab_no_column_line.dat" << 7 << 0
                                                               << Columns();
}

// A TDS file or a LeCroy export that its rules cannot read whole is refused under the
// automatic entry and every text entry, with a message naming the file (and
// the line); it never reads as a generic log of head numbers and keys of 0.
void TestOscillograms::damagedCapturesReadByTheirRulesOrRefused()
{
    QFETCH(QString, fixture);
    QFETCH(int, index);
    QFETCH(int, line);
    QFETCH(Columns, samples);
    TestWorkDir work;
    const QString original = TestWorkDir::fixture(QStringLiteral("files/data/") + fixture);
    for (const QString &savedAs : {QStringLiteral("capture.csv"), QStringLiteral("capture.dat")}) {
        const QString path = work.write(savedAs, TestWorkDir::read(original));
        for (int entry : {0, 2, 3, 4, 5, 6, 7, 8}) {
            const QString where = savedAs + QStringLiteral(", entry ") + QString::number(entry);
            QCOMPARE(OpenDispatch::readIndex(entry, path), index);
            FileOperations files;
            files.batchMode = true;
            const QVector<LogParam *> *list = files.open(path, entry);
            if (!samples.isEmpty()) {
                QVERIFY2(list, qPrintable(where));
                QCOMPARE(names(*list), QStringList{"CH1"});
                QCOMPARE(columns(*list), samples);
                QCOMPARE(list->first()->keysInMsec, 0);
                QCOMPARE(list->first()->keyOffset, -0.05);
                continue;
            }
            QVERIFY2(!list, qPrintable(where));
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            TextLogReader reader(filterOptions(index));
            quint32 counter = 0;
            const TextLogReader::Result result = reader.read(file, nullptr, nullptr, counter);
            const QString message = textLogMessage(result, path);
            QVERIFY2(message.contains(QStringLiteral("\"%1\"").arg(QDir::toNativeSeparators(path))), qPrintable(message));
            if (index == 8) {
                QCOMPARE(int(result.status), int(TextLogReader::Status::NotTdsRow));
                QCOMPARE(result.line, qint64(line));
                QVERIFY2(message.contains(QStringLiteral("строка %1 ").arg(line)), qPrintable(message));
            } else {
                QCOMPARE(int(result.status), int(TextLogReader::Status::NoColumnLine));
            }
        }
    }
}

namespace {

// The labels in column A of every line of a capture, changed by `change`.
QByteArray relabelled(const QByteArray &capture, const std::function<QByteArray(const QByteArray &)> &change)
{
    QByteArray out;
    for (const QByteArray &line : capture.split('\n')) {
        if (line.isEmpty())
            continue;
        const int comma = line.indexOf(',');
        const QByteArray label = line.left(comma);
        out += (label.isEmpty() ? label : change(label)) + line.mid(comma) + '\n';
    }
    return out;
}

} // namespace

void TestOscillograms::editedCapturesReadByTheirRules_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The first of the capture's points that the file holds.
    QTest::addColumn<int>("firstPoint");
    // The line a refused file is refused at; 0 when read.
    QTest::addColumn<int>("line");
    const QByteArray capture =
        TestWorkDir::read(TestWorkDir::fixture(QStringLiteral("files/data/tek_tds_6column.csv")));
    const int secondLine = capture.indexOf('\n') + 1;
    const int thirdLine = capture.indexOf('\n', secondLine) + 1;
    const auto line2 = [&](const QByteArray &label) {
        const QByteArray rest = capture.mid(secondLine, thirdLine - secondLine);
        return capture.left(secondLine) + label + rest.mid(rest.indexOf(',')) + capture.mid(thirdLine);
    };
    QTest::newRow("first line dropped") << capture.mid(secondLine) << 1 << 0;
    QTest::newRow("a blank line before the head") << QByteArray("\r\n") + capture << 0 << 0;
    QTest::newRow("labels quoted")
        << relabelled(capture, [](const QByteArray &l) { return '"' + l + '"'; }) << 0 << 0;
    QTest::newRow("labels in lower case") << relabelled(capture, [](const QByteArray &l) { return l.toLower(); }) << 0
                                          << 0;
    QTest::newRow("labels in upper case") << relabelled(capture, [](const QByteArray &l) { return l.toUpper(); }) << 0
                                          << 0;
    QTest::newRow("blanks removed from the labels")
        << relabelled(capture, [](const QByteArray &l) { return QByteArray(l).replace(' ', ""); }) << 0 << 0;
    QTest::newRow("\"Sample Rate\" on line 2") << line2("Sample Rate") << 0 << 0;
    QTest::newRow("no label on line 2") << line2("") << 0 << 0;
    QTest::newRow("\"Sample Intervalx\" on line 2") << line2("Sample Intervalx") << 0 << 0;
    QTest::newRow("CR CR LF line ends") << QByteArray(capture).replace("\r\n", "\r\r\n") << 0 << 0;
    QTest::newRow("LF line ends") << QByteArray(capture).replace("\r\n", "\n") << 0 << 0;
    // A CR alone ends no line where others end at LF: lines 1 and 2 are one.
    QTest::newRow("CR and CR LF line ends")
        << QByteArray(capture).replace(secondLine - 2, 2, "\r") << 0 << 1;
    QTest::newRow("head line, garbage after it")
        << TestWorkDir::read(TestWorkDir::fixture(QStringLiteral("files/data/tek_tds_head_then_garbage.csv"))) << 0
        << 2;
}

// Captures edited as users and scripts edit them read as the capture under every text
// entry: CH1 in seconds at the capture's step, every row a point; one whose lines its
// rules cannot read is refused naming the line. None reads as the head's numbers.
void TestOscillograms::editedCapturesReadByTheirRules()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, firstPoint);
    QFETCH(int, line);
    const QVector<double> tds{-0.12, -0.08, -0.04, 0, 0.04, 0.08, 0.12, -0.12, -0.08, -0.04,
                              0,     0.04,  0.08,  0.12, -0.12, -0.08, -0.04, 0, 0.04, 0.08};
    TestWorkDir work;
    for (const QString &savedAs : {QStringLiteral("capture.csv"), QStringLiteral("capture.dat")}) {
        const QString path = work.write(savedAs, bytes);
        for (int entry : {0, 2, 3, 4, 5, 6, 7, 8}) {
            const QString where = savedAs + QStringLiteral(", entry ") + QString::number(entry);
            QCOMPARE(OpenDispatch::readIndex(entry, path), 8);
            FileOperations files;
            files.batchMode = true;
            const QVector<LogParam *> *list = files.open(path, entry);
            if (line == 0) {
                QVERIFY2(list, qPrintable(where));
                QCOMPARE(names(*list), QStringList{"CH1"});
                QCOMPARE(columns(*list), Columns{tds.mid(firstPoint)});
                QCOMPARE(list->first()->keysInMsec, 0);
                QCOMPARE(list->first()->keyOffset, -0.05 + 0.02 * firstPoint);
                QCOMPARE(list->first()->keyStep, 0.02);
            } else {
                QVERIFY2(!list, qPrintable(where));
            }
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        TextLogReader reader(filterOptions(8));
        quint32 counter = 0;
        const TextLogReader::Result result = reader.read(file, nullptr, nullptr, counter);
        if (line == 0) {
            QCOMPARE(int(result.status), int(TextLogReader::Status::Read));
            continue;
        }
        QCOMPARE(int(result.status), int(TextLogReader::Status::NotTdsRow));
        QCOMPARE(result.line, qint64(line));
        const QString message = textLogMessage(result, path);
        QVERIFY2(message.contains(QStringLiteral("строка %1 ").arg(line)), qPrintable(message));
    }
}

// Under the automatic entry every other text file of the suite reads as its suffix's
// entry reads it.
void TestOscillograms::automaticEntryReadsOtherFilesAsBefore()
{
    TestWorkDir work;
    QStringList labels;
    const QStringList paths = textFiles(work, labels);
    int compared = 0;
    for (const QString &path : paths) {
        const QString suffix = QFileInfo(path).suffix();
        if (path.contains(QLatin1String("lecroy_ascii_")) || path.contains(QLatin1String("tek_tds_")))
            continue;
        const int entry = suffix == QLatin1String("csv") ? 2 : suffix == QLatin1String("dat") ? 7 : -1;
        if (entry < 0)
            continue;
        QCOMPARE(openedDigest(path, 0), digest(path, entry));
        ++compared;
    }
    QVERIFY(compared > 20);
}

void TestOscillograms::textFilesReadAsBefore()
{
    TestWorkDir work;
    QStringList labels;
    const QStringList paths = textFiles(work, labels);
    QByteArray now;
    for (int i = 0; i < paths.size(); ++i) {
        for (int filter : {2, 3, 4, 5, 6, 7, 8})
            now += labels.at(i).toUtf8() + ' ' + QByteArray::number(filter) + ' ' + digest(paths.at(i), filter) + '\n';
    }
    const QString target = qEnvironmentVariable("VORANTIX_WRITE_DIGESTS");
    if (!target.isEmpty()) {
        QFile out(target);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(now);
        QSKIP("digests written");
    }
    const QList<QByteArray> before =
        TestWorkDir::read(TestWorkDir::fixture(QStringLiteral("files/data/text_fixture_digests.txt"))).split('\n');
    QByteArray changed;
    for (const QByteArray &line : now.split('\n')) {
        const QByteArray key = line.left(line.indexOf(' ', line.indexOf(' ') + 1));
        bool known = false;
        for (const QByteArray &old : before) {
            if (old.startsWith(key + ' ')) {
                known = true;
                if (old != line)
                    changed += "was " + old + ", now " + line + '\n';
            }
        }
        // The oscillogram fixtures are new; they are checked above.
        if (!known && !line.isEmpty() && !line.contains("lecroy_ascii_") && !line.contains("tek_"))
            changed += "no digest for " + line + '\n';
    }
    QVERIFY2(changed.isEmpty(), changed.constData());
}

// Plain logs shaped like captures read under "Авто" and every CSV entry as the reader
// read them before it knew oscilloscope heads under those entries
// (files/data/shaped_plain_log_digests.txt, made by that reader from the files this
// test writes to VORANTIX_WRITE_SHAPED_LOGS=<folder>): no row's shape makes a capture.
void TestOscillograms::shapedPlainLogsReadAsBefore()
{
    const QList<QPair<QString, QByteArray>> logs = shapedPlainLogs();
    const QString target = qEnvironmentVariable("VORANTIX_WRITE_SHAPED_LOGS");
    if (!target.isEmpty()) {
        QVERIFY(QDir().mkpath(target));
        QFile list(QDir(target).filePath(QStringLiteral("list.txt")));
        QVERIFY(list.open(QIODevice::WriteOnly));
        for (int i = 0; i < logs.size(); ++i) {
            QFile file(QDir(target).filePath(QString::number(i) + QStringLiteral(".csv")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(logs.at(i).second);
            list.write(QByteArray::number(i) + '\t' + logs.at(i).first.toUtf8() + '\n');
        }
        QSKIP("shaped logs written");
    }
    QHash<QByteArray, QByteArray> before;
    for (const QByteArray &line :
         TestWorkDir::read(TestWorkDir::fixture(QStringLiteral("files/data/shaped_plain_log_digests.txt"))).split('\n')) {
        const int tab = line.lastIndexOf('\t');
        if (tab > 0)
            before.insert(line.left(tab), line.mid(tab + 1));
    }
    TestWorkDir work;
    QByteArray changed;
    for (const auto &log : logs) {
        const QString path = work.write(QStringLiteral("shaped.csv"), log.second);
        for (int entry : {0, 2, 3, 4, 5, 6}) {
            const QByteArray key = log.first.toUtf8() + '\t' + QByteArray::number(entry);
            QVERIFY2(before.contains(key), key.constData());
            // A first cell that begins with LeCroy's title is an export's under "Авто",
            // refused without its column line. A UTF-16 file is turned into text before
            // its head is judged, so its title is seen there too (the older reader
            // judged its raw bytes and read it by the generic rule).
            const bool lecroyTitle = log.first.startsWith(QLatin1String("LECROY"));
            QCOMPARE(OpenDispatch::readIndex(entry, path), entry == 0 ? (lecroyTitle ? 7 : 2) : entry);
            const QByteArray wanted = lecroyTitle && entry == 0 ? QByteArray("-") : before.value(key);
            const QByteArray now = openedDigest(path, entry);
            if (now != wanted)
                changed += key + ": was " + wanted + ", now " + now + '\n';
        }
    }
    QVERIFY2(changed.isEmpty(), changed.constData());
}

void TestOscillograms::dispatchReadsTheHeadAlone_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<bool>("utf16");
    // The index under the CSV entries; the automatic entry reads a ".csv" file as 2.
    QTest::addColumn<int>("index");
    QTest::newRow("CR-only log") << QByteArray("TIME,CH1,CH2\r") << QByteArray("0.001,1.25,-3.5\r") << false << -1;
    QTest::newRow("UTF-16 log") << QByteArray("TIME,CH1,CH2\r\n") << QByteArray("0.001,1.25,-3.5\r\n") << true << -1;
    QTest::newRow("UTF-16 CR-only log") << QByteArray("TIME,CH1\r") << QByteArray("0.001,1.25\r") << true << -1;
    QTest::newRow("CR-only TDS capture")
        << QByteArray("Record Length,2.5e+07,, -0.05, -0.12,\r") << QByteArray(",,, 0.01, 0.5,\r") << false << 8;
    QTest::newRow("UTF-16 TDS capture")
        << QByteArray("Record Length,2.5e+07,, -0.05, -0.12,\r\n") << QByteArray(",,, 0.01, 0.5,\r\n") << true << 8;
    QTest::newRow("CR-only LeCroy export")
        << QByteArray("LECROYWR640Zi,640,Waveform\rSegments,1,SegmentSize,4\rTime,Ampl\r") << QByteArray("1e-6,0.5\r")
        << false << 7;
    QTest::newRow("one line without an end") << QByteArray("TIME") << QByteArray(",1.5") << false << -1;
    QTest::newRow("blank lines only") << QByteArray() << QByteArray(" \r") << false << -1;
}

// The dispatch judges a file by its head alone: of a 400 MB log it reads the first
// bytes any read takes, whatever its line ends or its encoding.
void TestOscillograms::dispatchReadsTheHeadAlone()
{
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, row);
    QFETCH(bool, utf16);
    QFETCH(int, index);
    for (int entry : {0, 2, 3, 4, 5, 6, 7, 8}) {
        GeneratedLogDevice device(head, row, 400'000'000, utf16);
        const int wanted = index >= 0 ? index : entry == 0 ? 2 : entry;
        QCOMPARE(OpenDispatch::readIndex(entry, QStringLiteral("csv"), device), wanted);
        QVERIFY2(device.bytesRead() <= TextLogReader::scopeHeadBytes, qPrintable(QString::number(device.bytesRead())));
    }
}

VORANTIX_TEST_MAIN(TestOscillograms)
#include "tst_oscillograms.moc"
