// Files whose head or rows once cost cells x lines or columns squared: each is refused
// or read within a bound of processor time generous enough for the sanitizer builds,
// with the result the scans must give. The figures of a Release build are vorantix_bench's "scan" case.
#include "data/logparam.h"
#include "data/paramlist.h"
#include "files/progresspoll.h"
#include "files/textlogopen.h"
#include "files/textlogreader.h"

#include "processmeter.h"
#include "scaninputs.h"
#include "testapp.h"

#include <QBuffer>
#include <QLoggingCategory>
#include <QtTest>

Q_DECLARE_METATYPE(TextLogReader::Status)

namespace {

// Processor time of the read, all its threads together: what another build beside it
// does not change. Each of these reads once took minutes.
constexpr qint64 cpuBoundMs = 10000;

// A buffer that counts the bytes taken from it.
class CountingBuffer : public QBuffer
{
public:
    qint64 taken = 0;

protected:
    qint64 readData(char *data, qint64 size) override
    {
        const qint64 n = QBuffer::readData(data, size);
        if (n > 0)
            taken += n;
        return n;
    }
};

} // namespace

class TestTextLogScans : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The reader prints its header and data lines, here lines of 50,000 cells.
        QLoggingCategory::setFilterRules(QStringLiteral("vorantix.files.debug=false"));
    }

    void refusedOrReadInTime_data();
    void refusedOrReadInTime();
    void cancelStopsBeforeTheWholeLongLineIsRead();
};

void TestTextLogScans::refusedOrReadInTime_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("changeLog");
    QTest::addColumn<TextLogReader::Status>("status");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    // A one-channel oscillogram's first two times, in seconds.
    QTest::addColumn<double>("keyOffset");
    QTest::addColumn<double>("keyStep");

    const QString noData = QStringLiteral("Данные не обнаружены в файле. Код ошибки: -1");
    // CR is the line end of a file without LF: the TIME,CH1 header and a row per CR.
    const QByteArray crOnly = ScanInputs::crOnlyOscillogram(5 << 20);
    const int crRows = crOnly.mid(crOnly.indexOf("TIME,CH1\r") + 9).count('\r');
    QTest::newRow("5 MB with CR line ends only")
        << crOnly << false << TextLogReader::Status::Read << QString() << 1 << crRows << -1e-3
        << QByteArray::number(-1e-3 + 4e-9, 'e', 7).toDouble() - -1e-3;
    QTest::newRow("one line of 20,000 cells, no data")
        << ScanInputs::cellsWithoutData(20000) << false << TextLogReader::Status::NoDataLine << noData << 0 << 0 << 0.0 << 0.0;
    QTest::newRow("change log of 6,000 sparse columns")
        << ScanInputs::sparseChangeLog(6000, 2) << true << TextLogReader::Status::Read << QString() << 6000 << 3 << 0.0 << 0.0;
    QTest::newRow("10 rows of 50,000 columns")
        << ScanInputs::wideLog(10, 50000) << false << TextLogReader::Status::Read << QString() << 49999 << 10 << 0.0 << 0.0;
    // Under the Tektronix filter a 6-column point list: one channel, a row per CR.
    const QByteArray pointList = ScanInputs::crOnlyPointList(256 << 10);
    QTest::newRow("CR line ends only, Tektronix 6-column")
        << pointList << false << TextLogReader::Status::Read << QString() << 1 << int(pointList.count('\r'))
        << -0.0005 << -0.0004996 - -0.0005;
}

void TestTextLogScans::refusedOrReadInTime()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, changeLog);
    QFETCH(TextLogReader::Status, status);
    QFETCH(QString, message);
    QFETCH(int, columns);
    QFETCH(int, rows);

    TextLogOptions options;
    if (changeLog)
        options.logType = TextLogOptions::LogType::Change;
    if (QByteArray(QTest::currentDataTag()).contains("Tektronix")) {
        options.scopeLayout = TextLogOptions::ScopeLayout::Tek;
        options.keysInSeconds = true;
    }
    QBuffer device(&bytes);
    QVERIFY(device.open(QIODevice::ReadOnly));
    int polls = 0;
    ProgressPoll progress([&polls] { return ++polls < 0; }, [](int) {});
    TextLogReader reader(options);
    quint32 counter = 0;
    const qint64 cpuBefore = ProcessMeter::cpuMs();
    TextLogReader::Result result = reader.read(device, nullptr, &progress, counter);
    const qint64 cpu = ProcessMeter::cpuMs() - cpuBefore;
    QVERIFY2(cpu < cpuBoundMs, qPrintable(QStringLiteral("%1 ms").arg(cpu)));

    QCOMPARE(result.status, status);
    QCOMPARE(textLogMessage(result), message);
    QCOMPARE(result.params.size(), columns);
    if (columns == 0)
        return;
    const QVector<LogParam *> &list = result.params.items();
    for (const LogParam *param : list)
        QCOMPARE(param->nSamples(), rows);
    if (changeLog) {
        // Row 1 sets P2 and row 2 sets P3; their other cells repeat the last value.
        QCOMPARE(list.at(0)->samples, (std::vector<double>{1, 1, 1}));
        QCOMPARE(list.at(1)->samples, (std::vector<double>{1, 2, 2}));
        QCOMPARE(list.at(2)->samples, (std::vector<double>{1, 1, 3}));
        QCOMPARE(list.at(0)->keyStep, 1000.0);
    } else if (columns == 1) {
        QTEST(list.first()->keyOffset, "keyOffset");
        QTEST(list.first()->keyStep, "keyStep");
        // The last row's value: the last cell before its line end ("t,v" or ",,,t,v,").
        QList<QByteArray> last = bytes.left(bytes.size() - 1).mid(bytes.lastIndexOf('\r', bytes.size() - 2) + 1).split(',');
        if (last.last().isEmpty())
            last.removeLast();
        QCOMPARE(list.first()->samples.back(), last.last().toDouble());
    } else if (rows == 10) {
        QCOMPARE(list.last()->name, QStringLiteral("C49999"));
        QCOMPARE(list.last()->samples.back(), (9 * 7 + 49999) % 97 + 0.5);
        QCOMPARE(list.first()->keyStep, 1.0);
    }
}

void TestTextLogScans::cancelStopsBeforeTheWholeLongLineIsRead()
{
    // Two short rows, then 8 MB of one row without a line end.
    QByteArray bytes = "Time;A\n0;1\n1;2";
    bytes.append(8 << 20, ';');
    CountingBuffer device;
    device.setData(bytes);
    QVERIFY(device.open(QIODevice::ReadOnly));
    int polls = 0;
    ProgressPoll progress([&polls] { return ++polls >= 3; }, [](int) {});
    TextLogReader reader;
    reader.setHeadLimit(64 << 10);
    reader.setBlockSize(64 << 10);
    quint32 counter = 0;
    const TextLogReader::Result result = reader.read(device, nullptr, &progress, counter);
    QCOMPARE(result.status, TextLogReader::Status::Cancelled);
    QVERIFY(result.params.isEmpty());
    QVERIFY2(device.taken < bytes.size() / 4, qPrintable(QString::number(device.taken)));
}

VORANTIX_TEST_MAIN(TestTextLogScans)
#include "tst_textlog_scans.moc"
