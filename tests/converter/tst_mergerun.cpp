#include "converter/csdconvert.h"
#include "converter/oscilloscopekit.h"

#include "converterfiles.h"
#include "converterwindow.h"
#include "dialogscript.h"
#include "testapp.h"
#include "testworkdir.h"

#include <QFileInfo>
#include <QSemaphore>
#include <QThreadPool>
#include <QtConcurrent>
#include <QtTest>

using namespace ConverterFiles;

class TestMergeRun : public QObject
{
    Q_OBJECT
private slots:
    void twoAndFourChannelsMergeIntoSix();
    void fileCountRefusalThenANewStartIsAccepted();
    void channelMismatchEndsTheRunAfterTheWrittenPositions();
    void shorterChannelRepeatsAndIsReported();
    void stopEndsTheRunWithItsReport();
    void exportErrorsAreShownOncePerRun();
    void closingTheWindowDuringARunHidesItAndTheRunCompletes();
};

namespace {

// Holds every thread of the global pool until released, so that a run queued
// meanwhile starts only when the test is ready to watch it.
class PoolGate
{
public:
    PoolGate()
    {
        const int threads = QThreadPool::globalInstance()->maxThreadCount();
        for (int i = 0; i < threads; ++i)
            futures.append(QtConcurrent::run([this] { gate.acquire(); }));
    }
    ~PoolGate() { release(); }
    void release()
    {
        gate.release(futures.size() - released);
        released = futures.size();
        for (QFuture<void> &f : futures)
            f.waitForFinished();
    }

private:
    QSemaphore gate;
    QList<QFuture<void>> futures;
    int released = 0;
};

} // namespace

void TestMergeRun::twoAndFourChannelsMergeIntoSix()
{
    TestWorkDir work;
    const QString in = work.filePath(QStringLiteral("in"));
    QStringList first, second;
    for (const char *name : {"a", "b", "c"}) {
        first.append(write(in + QStringLiteral("/one"), QString::fromLatin1(name) + QStringLiteral(".csv"), tekCsv(2, 6)));
        second.append(write(in + QStringLiteral("/two"), QStringLiteral("x_%1.csv").arg(QLatin1String(name)),
                            tekCsv(4, 6)));
    }
    ConverterWindow c;
    c.setMode(1);
    c.setPanels(2);
    c.setKit(0, first, 8, 2);
    c.setKit(1, second, 0, 4);
    c.kit(0)->nameBoxes[1]->setEditText(QStringLiteral("Current"));
    c.kit(1)->nameBoxes[0]->setEditText(QStringLiteral("U1"));
    c.setResult(work.path(), QStringLiteral("M"));
    DialogScript script;
    QStringList labels;
    {
        PoolGate gate;
        c.start();
        QVERIFY(c.window.busy);
        QCOMPARE(c.label("ConvertProgressLabel"), QStringLiteral("Обработано файлов: 0 из 3"));
        QVERIFY(c.child<QProgressBar>("ConvertProgressBar")->isEnabled());
        QVERIFY(!c.child<QProgressBar>("OscProgressBar")->isEnabled());
        QObject::connect(&c.window, &CsdConvert::updateFileProgress, &c.window,
                         [&] { labels.append(c.label("ConvertProgressLabel")); });
    }
    QVERIFY(c.waitForRuns(1));
    QCOMPARE(labels, (QStringList{QStringLiteral("Обработано файлов: 1 из 3"), QStringLiteral("Обработано файлов: 2 из 3"),
                                  QStringLiteral("Обработано файлов: 3 из 3")}));
    QVERIFY(script.seenBoxes().isEmpty());
    QVERIFY(!c.busyAtFinish);
    QCOMPARE(c.label("ConvertProgressLabel"), QStringLiteral("Обработано файлов: 0 из 0"));
    QCOMPARE(QDir(work.path()).entryList({QStringLiteral("*.csd")}),
             (QStringList{"M_a.csd", "M_b.csd", "M_c.csd"}));
    const Csdf merged = readCsdf(work.filePath(QStringLiteral("M_b.csd")));
    QVERIFY(merged.ok);
    QCOMPARE(merged.names, (QStringList{"CH1", "Current", "U1", "CH2", "CH3", "CH4"}));
    QCOMPARE(merged.rows.size(), 6);
    QCOMPARE(merged.rows[5], (QVector<double>{105, 205, 105, 205, 305, 405}));
}

void TestMergeRun::fileCountRefusalThenANewStartIsAccepted()
{
    TestWorkDir work;
    const QString in = work.filePath(QStringLiteral("in"));
    const QStringList three = tekFiles(in, {QStringLiteral("a.csv"), QStringLiteral("b.csv"), QStringLiteral("c.csv")}, 4, 4);
    ConverterWindow c;
    c.setMode(1);
    c.setPanels(2);
    c.setKit(0, three, 0, 4);
    c.setKit(1, three.mid(0, 2), 0, 4);
    c.setResult(work.path());
    DialogScript script;
    script.messageBox();
    c.start();
    QCOMPARE(script.seenBoxes(), QStringList{QStringLiteral("Ошибка|Некорректное количество файлов у осциллографов.")});
    QVERIFY(!c.window.busy);
    QCOMPARE(c.finishedRuns, 1);

    c.setKit(1, three, 0, 4);
    c.start();
    QVERIFY(c.waitForRuns(2));
    QCOMPARE(script.seenBoxes().size(), 1);
    QCOMPARE(readCsdf(work.filePath(QStringLiteral("c.csd"))).names.size(), 8);
}

void TestMergeRun::channelMismatchEndsTheRunAfterTheWrittenPositions()
{
    TestWorkDir work;
    const QString in = work.filePath(QStringLiteral("in"));
    const QString mismatch = write(in, QStringLiteral("y2.csv"), tekCsv(3, 4));
    ConverterWindow c;
    c.setMode(1);
    c.setPanels(2);
    c.setKit(0, tekFiles(in, {QStringLiteral("a1.csv"), QStringLiteral("a2.csv"), QStringLiteral("a3.csv")}, 4, 4), 0, 4);
    const QStringList y1 = tekFiles(in, {QStringLiteral("y1.csv")}, 4, 4);
    const QStringList y3 = tekFiles(in, {QStringLiteral("y3.csv")}, 4, 4);
    c.setKit(1, y1 + QStringList{mismatch} + y3, 0, 4);
    c.setResult(work.filePath(QStringLiteral("out")));
    QDir().mkpath(work.filePath(QStringLiteral("out")));
    DialogScript script;
    script.messageBox();
    c.start();
    QVERIFY(c.waitForRuns(1));
    QCOMPARE(script.seenBoxes(),
             QStringList{QStringLiteral("Ошибка|Некорректное количество каналов. \nФайл: %1 \nКаналов в файле: 3 "
                                        "\nОжидаемое количество: 4.")
                             .arg(mismatch)});
    QCOMPARE(QDir(work.filePath(QStringLiteral("out"))).entryList(QDir::Files), QStringList{QStringLiteral("a1.csd")});
}

void TestMergeRun::shorterChannelRepeatsAndIsReported()
{
    TestWorkDir work;
    const QString in = work.filePath(QStringLiteral("in"));
    const QString shortFile = write(in, QStringLiteral("short.csv"), tekCsv(1 + 1, 3));
    ConverterWindow c;
    c.setMode(1);
    c.setPanels(2);
    c.setKit(0, {write(in, QStringLiteral("long.csv"), tekCsv(2, 6))}, 0, 2);
    c.setKit(1, {shortFile}, 0, 2);
    c.setResult(work.path());
    DialogScript script;
    script.messageBox();
    c.start();
    QVERIFY(c.waitForRuns(1));
    QCOMPARE(script.seenBoxes(),
             QStringList{QStringLiteral("Ошибка|В файле %1 меньше точек (3), чем в первом канале (6): его значения "
                                        "повторяются с начала.")
                             .arg(shortFile)});
    const Csdf merged = readCsdf(work.filePath(QStringLiteral("long.csd")));
    QCOMPARE(merged.rows.size(), 6);
    QVector<double> third;
    for (const QVector<double> &row : merged.rows)
        third.append(row.value(2));
    QCOMPARE(third, (QVector<double>{100, 101, 102, 100, 101, 102}));
}

void TestMergeRun::stopEndsTheRunWithItsReport()
{
    TestWorkDir work;
    const QString in = work.filePath(QStringLiteral("in"));
    QStringList files;
    // Two small positions, then large ones: the stop pressed when the second output
    // is announced is found while the third position is being read.
    for (int i = 0; i < 5; ++i)
        files.append(write(in, QStringLiteral("s%1.csv").arg(i), tekCsv(4, i < 2 ? 10 : 100000)));
    QDir().mkpath(work.filePath(QStringLiteral("out")));
    ConverterWindow c;
    c.setMode(1);
    c.setKit(0, files, 0, 4);
    c.setResult(work.filePath(QStringLiteral("out")));
    QObject::connect(&c.window, &CsdConvert::updateFileProgress, &c.window, [&](int done) {
        if (done == 2)
            c.stop();
    });
    DialogScript script;
    script.messageBox();
    c.start();
    QVERIFY(c.waitForRuns(1));
    QCOMPARE(script.seenBoxes(),
             QStringList{QStringLiteral("Операция прервана|Обработка была прервана.\nОбработано файлов: 2 из 5.")});
    QCOMPARE(QDir(work.filePath(QStringLiteral("out"))).entryList(QDir::Files),
             (QStringList{QStringLiteral("s0.csd"), QStringLiteral("s1.csd")}));
    QVERIFY(!c.window.stopRequested);
    QVERIFY(!c.window.busy);
    QCOMPARE(c.label("ConvertProgressLabel"), QStringLiteral("Обработано файлов: 0 из 0"));
}

void TestMergeRun::exportErrorsAreShownOncePerRun()
{
    TestWorkDir work;
    const QString in = work.filePath(QStringLiteral("in"));
    ConverterWindow c;
    c.setMode(1);
    c.setKit(0, {write(in, QStringLiteral("e.csv"), tekCsv(4, 4))}, 0, 4);
    // A folder that does not exist: the export fails.
    c.setResult(work.filePath(QStringLiteral("nowhere")));
    DialogScript script;
    script.messageBox().messageBox();
    c.start();
    QVERIFY(c.waitForRuns(1));
    c.start();
    QVERIFY(c.waitForRuns(2));
    QTest::qWait(50);
    QCOMPARE(script.seenBoxes().size(), 2);
    QVERIFY(script.seenBoxes()[0].startsWith(QStringLiteral("Ошибка|")));
    QCOMPARE(script.seenBoxes()[0], script.seenBoxes()[1]);
}

void TestMergeRun::closingTheWindowDuringARunHidesItAndTheRunCompletes()
{
    TestWorkDir work;
    const QString in = work.filePath(QStringLiteral("in"));
    ConverterWindow c;
    c.setMode(1);
    c.setKit(0, {write(in, QStringLiteral("h1.csv"), tekCsv(4, 2000)), write(in, QStringLiteral("h2.csv"), tekCsv(4, 20))},
             0, 4);
    c.setResult(work.path());
    c.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&c.window));
    c.start();
    c.window.close();
    QVERIFY(!c.window.isVisible());
    QVERIFY(c.window.busy);
    QVERIFY(c.waitForRuns(1));
    QVERIFY(QFileInfo::exists(work.filePath(QStringLiteral("h2.csd"))));
}

VORANTIX_TEST_MAIN(TestMergeRun)
#include "tst_mergerun.moc"
