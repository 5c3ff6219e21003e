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
#include "files/textlogreader.h"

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

// One line per file and filter: the number of parameters (or "-" when nothing was
// read) and a hash of what they hold.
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
    return QByteArray::number(result.params.size()) + ' '
           + QCryptographicHash::hash(describe(result.params.items()), QCryptographicHash::Sha1).toHex().left(20);
}

// The text files of the suite: the fixtures below tests/files/data and tests/plot/data
// (the binary logs aside) and the generated oscillograms of the converter tests.
QStringList textFiles(const TestWorkDir &work, QStringList &labels)
{
    QStringList paths;
    for (const QString &folder : {QStringLiteral("files/data"), QStringLiteral("plot/data")}) {
        QDir dir(TestWorkDir::fixture(folder));
        for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
            if (name.endsWith(QLatin1String(".bin")) || name == QLatin1String("text_fixture_digests.txt"))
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
    void textFilesReadAsBefore();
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

    // A title without the column line: read from the start, as any log is.
    list = files.open(work.write(QStringLiteral("volts.dat"), "LECROY ASCII\r\nTime Volts\r\n0 1\r\n1 2\r\n"), 7);
    QVERIFY(list);
    QCOMPARE(names(*list), QStringList{"Volts"});
    QCOMPARE(columns(*list), (Columns{{1, 2}}));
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

VORANTIX_TEST_MAIN(TestOscillograms)
#include "tst_oscillograms.moc"
