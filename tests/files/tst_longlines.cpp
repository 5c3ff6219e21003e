// Inputs of one very long line without a line end, as a file chosen by mistake or a
// damaged capture holds: the LeCroy merge reads its inputs line by line with the
// text reader's head bound, so such an input is refused, not read whole.
#include "files/lecroymerger.h"
#include "files/textlogreader.h"
#include "files/wholedevice.h"

#include "failingdevice.h"
#include "failingfile.h"
#include "residentmemory.h"
#include "testcoreapp.h"
#include "testworkdir.h"

#include <QBuffer>
#include <QFile>
#include <QtTest>

#include <limits>
#include <memory>

class TestLongLines : public QObject
{
    Q_OBJECT
private slots:
    void mergeRefusesAnInputOfOneHugeLine_data();
    void mergeRefusesAnInputOfOneHugeLine();
    void boundedLineReads();
};

void TestLongLines::mergeRefusesAnInputOfOneHugeLine_data()
{
    QTest::addColumn<int>("longInput");
    QTest::newRow("first input") << 0;
    QTest::newRow("further input") << 1;
}

void TestLongLines::mergeRefusesAnInputOfOneHugeLine()
{
    QFETCH(int, longInput);
    TestWorkDir work;
    const QStringList inputs = {work.write(QStringLiteral("C1run.dat"), longInput == 0 ? "" : "0 1.5\n1 2.5\n"),
                                work.write(QStringLiteral("C2run.dat"), longInput == 1 ? "" : "0 7\n1 8\n")};
    // One line of 200 MB of zero bytes and no line feed, sparse on the disk.
    QFile huge(inputs.at(longInput));
    QVERIFY(huge.resize(qint64(200) * 1000 * 1000));
    // The inputs count what the merge takes from them.
    ReadTally taken;
    LecroyMerger::Hooks hooks;
    hooks.inputFile = [&taken](const QString &path) {
        return std::make_unique<FailingFile>(path, std::numeric_limits<qint64>::max(), &taken);
    };
    QVERIFY(ResidentMemory::resetPeak());
    const qint64 before = ResidentMemory::now();
    QString output;
    QCOMPARE(LecroyMerger::merge(inputs, output, hooks), int(LecroyMerger::InputNotOpened));
    // The line is given up at the head bound: once read whole, all of its 200 MB.
    QVERIFY2(taken.bytes <= 2 * qint64(TextLogReader::defaultHeadLimit), qPrintable(QString::number(taken.bytes)));
    // Far below the line's 200 MB; the sanitizers hold freed blocks a while, and
    // their shadow memory, so they are given more room.
#if defined(__SANITIZE_ADDRESS__)
    const qint64 room = 6 * qint64(TextLogReader::defaultHeadLimit);
#else
    const qint64 room = 3 * qint64(TextLogReader::defaultHeadLimit);
#endif
    const qint64 rise = ResidentMemory::peak() - before;
    QVERIFY2(rise < room, qPrintable(QString::number(rise >> 20)));
    QVERIFY(!QFile::exists(output));
}

void TestLongLines::boundedLineReads()
{
    QByteArray bytes("ab\n\ncdefgh\nij");
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QByteArray line;
    QCOMPARE(readBoundedLine(buffer, line, 4), LineRead::Line);
    QCOMPARE(line, QByteArray("ab\n"));
    QCOMPARE(readBoundedLine(buffer, line, 4), LineRead::Line);
    QCOMPARE(line, QByteArray("\n"));
    QCOMPARE(readBoundedLine(buffer, line, 4), LineRead::TooLong);
    QVERIFY(line.isEmpty());
    buffer.seek(bytes.size() - 2);
    QCOMPARE(readBoundedLine(buffer, line, 4), LineRead::Line);
    QCOMPARE(line, QByteArray("ij"));
    QCOMPARE(readBoundedLine(buffer, line, 4), LineRead::End);

    // A read error is no end of the data, also inside a line.
    FailingDevice failing(bytes, 5);
    QCOMPARE(readBoundedLine(failing, line, 4), LineRead::Line);
    QCOMPARE(readBoundedLine(failing, line, 4), LineRead::Line);
    QCOMPARE(readBoundedLine(failing, line, 4), LineRead::Failed);
}

VORANTIX_CORE_TEST_MAIN(TestLongLines)
#include "tst_longlines.moc"
