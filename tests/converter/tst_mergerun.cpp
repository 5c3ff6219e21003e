/*
 * Tests merged conversion runs (mode 1), where the panels' file lists are paired by position and
 * each position's channels are joined into one CSD output named after the first panel's file. Each
 * test writes inputs into a TestWorkDir and sets up a ConverterWindow: mode, panel count, each
 * panel's files with two further numbers that the tests pair with the file type and channel count,
 * and the result folder. DialogScript answers the expected message boxes, start begins a run, and
 * waitForRuns waits until that many runs have finished. The checks cover progress labels, the
 * boxes shown, the output names and the CSD contents.
 */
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
    void shortAndLongChannelsAreNotedOnceAtTheEnd_data();
    void shortAndLongChannelsAreNotedOnceAtTheEnd();
    void positionsOfOneOutputNameGetDistinctOutputs();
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
    // Fills every thread of the global pool with a task that blocks on the gate, so a run queued
    // afterwards waits in the pool's queue until release.
    PoolGate()
    {
        // One blocker per pool thread; with fewer, a free thread could start the run before the
        // test has checked the window's starting state.
        const int threads = QThreadPool::globalInstance()->maxThreadCount();
        for (int i = 0; i < threads; ++i)
            futures.append(QtConcurrent::run([this] { gate.acquire(); }));
    }
    // Leaving the scope frees the pool even without an explicit release, so the queued run is
    // never left waiting.
    ~PoolGate() { release(); }
    void release()
    {
        // Gives only the permits not yet given: with 8 blockers and release already called once,
        // released is 8 and this gives 0, so a second call is harmless.
        gate.release(futures.size() - released);
        released = futures.size();
        // Waiting for every blocker means that on return each pool thread is free again.
        for (QFuture<void> &f : futures)
            f.waitForFinished();
    }

private:
    // Starts with no permits, so each blocker's acquire waits until release.
    QSemaphore gate;
    QList<QFuture<void>> futures;
    // How many permits have been given so far, so that release never gives more than one per
    // blocker.
    int released = 0;
};

} // namespace

void TestMergeRun::twoAndFourChannelsMergeIntoSix()
{
    TestWorkDir work;
    const QString in = work.filePath(QStringLiteral("in"));
    QStringList first, second;
    for (const char *name : {"a", "b", "c"}) {
        // First panel: a, b, c with 2 channels and 6 points; second panel: x_a, x_b, x_c with 4
        // channels, 6 points and value set 1, which tekValue(1, …) reproduces below.
        first.append(write(in + QStringLiteral("/one"), QString::fromLatin1(name) + QStringLiteral(".csv"), tekCsv(2, 6)));
        second.append(write(in + QStringLiteral("/two"), QStringLiteral("x_%1.csv").arg(QLatin1String(name)),
                            tekCsv(4, 6, 1)));
    }
    ConverterWindow c;
    c.setMode(1);
    c.setPanels(2);
    c.setKit(0, first, 8, 2);
    c.setKit(1, second, 0, 4);
    // Renames the first panel's second channel and the second panel's first; the expected names
    // show that an edited box replaces the file's channel name and an empty one keeps it.
    c.kit(0)->nameBoxes[1]->setEditText(QStringLiteral("Current"));
    c.kit(1)->nameBoxes[0]->setEditText(QStringLiteral("U1"));
    // The "M" argument gives the outputs a prefix: a.csv of the first panel becomes M_a.csd.
    c.setResult(work.path(), QStringLiteral("M"));
    DialogScript script;
    QStringList labels;
    {
        // With the pool held, start can only queue the run, so the state just after start is
        // checked before any file is processed.
        PoolGate gate;
        c.start();
        QVERIFY(c.window.busy);
        // Before any work the label reads 0 of 3, three being the number of positions.
        QCOMPARE(c.label("ConvertProgressLabel"), QStringLiteral("Обработано файлов: 0 из 3"));
        QVERIFY(c.child<QProgressBar>("ConvertProgressBar")->isEnabled());
        QVERIFY(!c.child<QProgressBar>("OscProgressBar")->isEnabled());
        // Connected while the gate still holds the run, so no progress update is emitted before
        // the recorder exists and all three labels are caught.
        QObject::connect(&c.window, &CsdConvert::updateFileProgress, &c.window,
                         [&] { labels.append(c.label("ConvertProgressLabel")); });
    }
    QVERIFY(c.waitForRuns(1));
    QCOMPARE(labels, (QStringList{QStringLiteral("Обработано файлов: 1 из 3"), QStringLiteral("Обработано файлов: 2 из 3"),
                                  QStringLiteral("Обработано файлов: 3 из 3")}));
    QVERIFY(script.seenBoxes().isEmpty());
    // busyAtFinish is the busy flag as recorded when the run finished; it is already cleared by
    // then.
    QVERIFY(!c.busyAtFinish);
    // After the run the label goes back to 0 of 0.
    QCOMPARE(c.label("ConvertProgressLabel"), QStringLiteral("Обработано файлов: 0 из 0"));
    QCOMPARE(QDir(work.path()).entryList({QStringLiteral("*.csd")}),
             (QStringList{"M_a.csd", "M_b.csd", "M_c.csd"}));
    QVector<double> keys;
    QVector<QVector<double>> rows;
    for (int i = 0; i < 6; ++i) {
        keys.append(tekTime(i));
        // Row order is the first panel's channels, then the second's, matching the names CH1,
        // Current, U1, CH2, CH3, CH4.
        rows.append(QVector<double>{tekValue(0, 0, i), tekValue(0, 1, i), tekValue(1, 0, i), tekValue(1, 1, i),
                                    tekValue(1, 2, i), tekValue(1, 3, i)});
    }
    VERIFY_CSD(work.filePath(QStringLiteral("M_b.csd")),
               expectedCsd(QStringLiteral("b"), {"CH1", "Current", "U1", "CH2", "CH3", "CH4"}, keys, rows));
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
    // The second panel gets two files against the first panel's three, so the run is refused
    // before any file is read.
    c.setKit(1, three.mid(0, 2), 0, 4);
    c.setResult(work.path());
    DialogScript script;
    script.messageBox();
    c.start();
    QCOMPARE(script.seenBoxes(), QStringList{QStringLiteral("Ошибка|Некорректное количество файлов у осциллографов.")});
    QVERIFY(!c.window.busy);
    // The refusal counts as a finished run right away, with busy already false, so the next start
    // is counted as run 2.
    QCOMPARE(c.finishedRuns, 1);

    // With three files in both panels the same window accepts a new start and shows no further
    // box.
    c.setKit(1, three, 0, 4);
    c.start();
    QVERIFY(c.waitForRuns(2));
    QCOMPARE(script.seenBoxes().size(), 1);
    QVector<double> keys;
    QVector<QVector<double>> rows;
    for (int i = 0; i < 4; ++i) {
        keys.append(tekTime(i));
        rows.append(QVector<double>());
        for (int c = 0; c < 8; ++c)
            rows.last().append(tekValue(0, c % 4, i));
    }
    VERIFY_CSD(work.filePath(QStringLiteral("c.csd")),
               expectedCsd(QStringLiteral("c"), {"CH1", "CH2", "CH3", "CH4", "CH1", "CH2", "CH3", "CH4"}, keys, rows));
}

void TestMergeRun::channelMismatchEndsTheRunAfterTheWrittenPositions()
{
    TestWorkDir work;
    const QString in = work.filePath(QStringLiteral("in"));
    // y2.csv has 3 channels while its panel is set to 4, so position 2 fails on the second panel.
    const QString mismatch = write(in, QStringLiteral("y2.csv"), tekCsv(3, 4));
    ConverterWindow c;
    c.setMode(1);
    c.setPanels(2);
    c.setKit(0, tekFiles(in, {QStringLiteral("a1.csv"), QStringLiteral("a2.csv"), QStringLiteral("a3.csv")}, 4, 4), 0, 4);
    const QStringList y1 = tekFiles(in, {QStringLiteral("y1.csv")}, 4, 4);
    const QStringList y3 = tekFiles(in, {QStringLiteral("y3.csv")}, 4, 4);
    // Position 1 pairs a1 with y1, position 2 pairs a2 with the mismatched file, position 3 pairs
    // a3 with y3.
    c.setKit(1, y1 + QStringList{mismatch} + y3, 0, 4);
    c.setResult(work.filePath(QStringLiteral("out")));
    // The output folder exists, so only the channel mismatch can stop the run.
    QDir().mkpath(work.filePath(QStringLiteral("out")));
    DialogScript script;
    script.messageBox();
    c.start();
    QVERIFY(c.waitForRuns(1));
    QCOMPARE(script.seenBoxes(),
             QStringList{QStringLiteral("Ошибка|Некорректное количество каналов. \nФайл: %1 \nКаналов в файле: 3 "
                                        "\nОжидаемое количество: 4.")
                             .arg(mismatch)});
    // Only position 1's output exists: the mismatch at position 2 ends the run, and position 3 is
    // never written.
    QCOMPARE(QDir(work.filePath(QStringLiteral("out"))).entryList(QDir::Files), QStringList{QStringLiteral("a1.csd")});
}

void TestMergeRun::shortAndLongChannelsAreNotedOnceAtTheEnd_data()
{
    QTest::addColumn<QVector<int>>("points");
    QTest::addColumn<QVector<int>>("channels");
    // First panel 6 points; the second, with 3, is short and repeats; the third, with 9, is long
    // and is cut to 6.
    QTest::newRow("a short and a long panel") << QVector<int>{6, 3, 9} << QVector<int>{2, 2, 1};
    // Here the first panel is the short one, so the second panel's 6 points are cut to 3.
    QTest::newRow("the first panel is short") << QVector<int>{3, 6} << QVector<int>{1, 2};
}

// The output has the points of the first panel's first channel: a shorter channel
// runs through its points again, a longer one is cut. Each such channel of every
// position is named in one box at the end of the run, which is no error.
void TestMergeRun::shortAndLongChannelsAreNotedOnceAtTheEnd()
{
    QFETCH(QVector<int>, points);
    QFETCH(QVector<int>, channels);
    TestWorkDir work;
    const QString out = work.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    const int positions = 2;
    ConverterWindow c;
    c.setMode(1);
    c.setPanels(points.size());
    QVector<QStringList> files(points.size());
    for (int k = 0; k < points.size(); ++k) {
        for (int i = 0; i < positions; ++i)
            files[k].append(write(work.filePath(QStringLiteral("in")), QStringLiteral("k%1_%2.csv").arg(k).arg(i),
                                  tekCsv(channels[k], points[k], k)));
        c.setKit(k, files[k], 0, channels[k]);
    }
    c.setResult(out);
    DialogScript script;
    script.messageBox();
    c.start();
    QVERIFY(c.waitForRuns(1));

    QStringList notes;
    for (int i = 0; i < positions; ++i) {
        for (int k = 0; k < points.size(); ++k) {
            // The condition skips every panel with as many points as the first, so the first panel
            // never adds a note. In the first row each position notes CH1 and CH2 of panel 1 and
            // CH1 of panel 2, which gives six lines in one box.
            for (int ch = 0; ch < channels[k] && points[k] != points[0]; ++ch)
                notes.append(QStringLiteral("Позиция %1: канал \"CH%2\" файла %3 — точек %4, в первом канале %5; %6.")
                                 .arg(i + 1)
                                 .arg(ch + 1)
                                 .arg(files[k][i])
                                 .arg(points[k])
                                 .arg(points[0])
                                 .arg(points[k] < points[0] ? QStringLiteral("значения повторяются с начала")
                                                            : QStringLiteral("лишние точки отброшены")));
        }
    }
    // Every note of both positions arrives in a single box, titled as remarks rather than as an
    // error.
    QCOMPARE(script.seenBoxes(), QStringList{QStringLiteral("Замечания по обработке файлов|") + notes.join(QLatin1Char('\n'))});

    QStringList names;
    QVector<double> keys;
    QVector<QVector<double>> rows(points[0]);
    for (int k = 0; k < points.size(); ++k) {
        for (int ch = 0; ch < channels[k]; ++ch) {
            names.append(QStringLiteral("CH%1").arg(ch + 1));
            for (int i = 0; i < points[0]; ++i)
                rows[i].append(tekValue(k, ch, i % points[k]));
        }
    }
    for (int i = 0; i < points[0]; ++i)
        keys.append(tekTime(i));
    VERIFY_CSD(out + QStringLiteral("/k0_1.csd"), expectedCsd(QStringLiteral("k0_1"), names, keys, rows));
    // Both positions are written despite the notes.
    QCOMPARE(QDir(out).entryList(QDir::Files).size(), positions);
}

// The outputs are named after the first panel's files; x.csv and x.CSV there would
// write one file, so the second gets a name of its own, listed at the end.
void TestMergeRun::positionsOfOneOutputNameGetDistinctOutputs()
{
    TestWorkDir work;
    const QString in = work.filePath(QStringLiteral("in"));
    const QString out = work.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    ConverterWindow c;
    c.setMode(1);
    c.setPanels(2);
    // x.csv and x.CSV share the base name x, so both positions would map to x.csd.
    const QStringList first{write(in, QStringLiteral("x.csv"), tekCsv(1, 3, 1)), write(in, QStringLiteral("x.CSV"), tekCsv(1, 3, 2))};
    c.setKit(0, first, 0, 1);
    c.setKit(1, {write(in + QStringLiteral("/b"), QStringLiteral("x.csv"), tekCsv(1, 3, 3)),
                 write(in + QStringLiteral("/b"), QStringLiteral("y.csv"), tekCsv(1, 3, 4))},
             0, 1);
    c.setResult(out);
    DialogScript script;
    script.messageBox();
    c.start();
    QVERIFY(c.waitForRuns(1));
    QCOMPARE(script.seenBoxes(), QStringList{QStringLiteral("Замечания по обработке файлов|Файл %1 записан как x_2.csd: "
                                                            "имя x.csd занято другим входным файлом.")
                                                 .arg(first[1])});
    QCOMPARE(QDir(out).entryList(QDir::Files), (QStringList{"x.csd", "x_2.csd"}));
    QVector<double> keys;
    QVector<QVector<double>> rows;
    for (int i = 0; i < 3; ++i) {
        keys.append(tekTime(i));
        // x_2.csd holds position 2: x.CSV, value set 2, with y.csv of the second panel, value set
        // 4.
        rows.append(QVector<double>{tekValue(2, 0, i), tekValue(4, 0, i)});
    }
    // The CSD title is still x even though the file is written as x_2.csd.
    VERIFY_CSD(out + QStringLiteral("/x_2.csd"), expectedCsd(QStringLiteral("x"), {"CH1", "CH1"}, keys, rows));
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
    // Stops when the second output is announced; the third file, with 100000 points, keeps the run
    // busy until the stop is seen.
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
    // The stop request is cleared at the end of the run, so it cannot cut short the next one.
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
    // Two boxes are scripted, one for each run.
    script.messageBox().messageBox();
    c.start();
    QVERIFY(c.waitForRuns(1));
    c.start();
    QVERIFY(c.waitForRuns(2));
    // Gives a late duplicate box time to appear before the boxes are counted.
    QTest::qWait(50);
    QCOMPARE(script.seenBoxes().size(), 2);
    QVERIFY(script.seenBoxes()[0].startsWith(QStringLiteral("Ошибка|")));
    // Each run shows its error exactly once, and the second run shows the same text as the first.
    QCOMPARE(script.seenBoxes()[0], script.seenBoxes()[1]);
}

void TestMergeRun::closingTheWindowDuringARunHidesItAndTheRunCompletes()
{
    TestWorkDir work;
    const QString in = work.filePath(QStringLiteral("in"));
    ConverterWindow c;
    c.setMode(1);
    // h1 has 2000 points, so the run is still busy when the window is closed; h2 is small and
    // shows that the run went past h1 to the end.
    c.setKit(0, {write(in, QStringLiteral("h1.csv"), tekCsv(4, 2000)), write(in, QStringLiteral("h2.csv"), tekCsv(4, 20))},
             0, 4);
    c.setResult(work.path());
    c.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&c.window));
    c.start();
    c.window.close();
    // Closing only hides the window, and the run keeps going.
    QVERIFY(!c.window.isVisible());
    QVERIFY(c.window.busy);
    QVERIFY(c.waitForRuns(1));
    QVERIFY(QFileInfo::exists(work.filePath(QStringLiteral("h2.csd"))));
}

VORANTIX_TEST_MAIN(TestMergeRun)
#include "tst_mergerun.moc"
