/*
 * Drives the converter window through whole conversion runs and checks both what it shows and what
 * it writes to disk. Each test writes input files into a temporary work folder and fills one or
 * more panels with setKit, whose last argument is the channel count the panel expects, as the
 * mismatch messages show. It then gives the result folder and the affixes around each output name
 * with setResult, calls start and waits with waitForRuns. A DialogScript made beforehand answers
 * the boxes queued with messageBox() and records each as "title|text" for seenBoxes. Stops,
 * through stop or the stopRequested flag, are checked for the counts in the interrupt report and
 * for the state left for the next run.
 */
#include "converter/csdconvert.h"
#include "converter/oscilloscopekit.h"

#include "converterfiles.h"
#include "converterwindow.h"
#include "dialogscript.h"
#include "testapp.h"
#include "testworkdir.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QtTest>

using namespace ConverterFiles;

// Each slot is one scenario; each _data slot feeds its rows to the slot of the same name without
// the suffix.
class TestSequenceRun : public QObject
{
    Q_OBJECT
private slots:
    void progressNamesAndOutputsOfOnePanel();
    void eachPanelHasItsOwnErrorBox();
    void filesFailingAtOnceAreAllReported_data();
    void filesFailingAtOnceAreAllReported();
    void inputsOfOneOutputNameGetDistinctOutputsAndAreListed();
    void stopIsFoundAfterThePanel_data();
    void stopIsFoundAfterThePanel();
    void stopReportCarriesThePanelsErrorsAndTheNextRunStartsClean();
    void stopBeforeStartHasNoEffect();
    void startWhileBusyIsRefused();
    void closingTheWindowDuringARunHidesItAndTheRunCompletes();
    void waitingForTheEndOfARunAfterAStopCompletes();
};

namespace {

// Five Tek files per panel, named after the panel, in a folder of their own.
QStringList panelFiles(const TestWorkDir &work, int panel, int count, int points = 20)
{
    // Puts the files in the work folder's "in" subfolder. The outputs checked later, such as
    // p1_0.csd and p2_4.csd, show each file is named p<panel>_<index> with the index counting from
    // zero. points is passed through, and the tests that need a run still going raise it.
    return ConverterFiles::panelFiles(work.filePath(QStringLiteral("in")), panel, count, points);
}

QString output(const TestWorkDir &work, const QString &name)
{
    // Path of the .csd that a run writes for the given base name, inside the "out" subfolder the
    // tests pass to setResult.
    return work.filePath(QStringLiteral("out/") + name + QStringLiteral(".csd"));
}

} // namespace

// One panel of three files. Checks the progress labels during and after the run. A channel name
// typed before start reaches every output, while one typed later does not. The affixes A and B
// wrap the input's base name, so run.1.csv becomes A_run.1_B.csd with only the last suffix
// dropped.
void TestSequenceRun::progressNamesAndOutputsOfOnePanel()
{
    TestWorkDir work;
    QDir().mkpath(work.filePath(QStringLiteral("out")));
    const QString in = work.filePath(QStringLiteral("in"));
    // The first file is the largest, so the files rarely finish in list order.
    const QStringList files{write(in, QStringLiteral("big.csv"), tekCsv(4, 40000)),
                            write(in, QStringLiteral("run.1.csv"), tekCsv(4, 5)),
                            write(in, QStringLiteral("small.csv"), tekCsv(4, 3))};
    ConverterWindow c;
    // Four channels per panel, matching the four-channel inputs.
    c.setKit(0, files, 8, 4);
    // Renames the second channel, so the names in every output read CH1, Speed, CH3, CH4.
    c.kit(0)->nameBoxes[1]->setEditText(QStringLiteral("Speed"));
    c.setResult(work.filePath(QStringLiteral("out")), QStringLiteral("A"), QStringLiteral("B"));
    // No box is queued: an error-free run must show none, which is checked after it.
    DialogScript script;
    c.start();
    // Right after start the window is busy, the counts already read 0 of 3 files and panel 1 of 1,
    // and the file bar is enabled.
    QVERIFY(c.window.busy);
    QCOMPARE(c.label("ConvertProgressLabel"), QStringLiteral("Обработано файлов: 0 из 3"));
    QCOMPARE(c.label("OscProgressLabel"), QStringLiteral("Текущий осциллограф: 1 из 1"));
    QVERIFY(c.child<QProgressBar>("ConvertProgressBar")->isEnabled());
    // A name typed during the run does not reach it.
    c.kit(0)->nameBoxes[2]->setEditText(QStringLiteral("Late"));
    QStringList labels;
    // Connected after start yet expected to catch all three steps, so no file may be counted
    // before control returns to the event loop inside waitForRuns. The label is read at each
    // signal. The required 1, 2, 3 show that it counts finished files, whatever order they finish
    // in.
    QObject::connect(&c.window, &CsdConvert::updateFileProgress,
                     [&] { labels.append(c.label("ConvertProgressLabel")); });
    QVERIFY(c.waitForRuns(1));

    QCOMPARE(labels, (QStringList{QStringLiteral("Обработано файлов: 1 из 3"), QStringLiteral("Обработано файлов: 2 из 3"),
                                  QStringLiteral("Обработано файлов: 3 из 3")}));
    QVERIFY(script.seenBoxes().isEmpty());
    // After the run the window is idle, the labels fall back to 0 of 0 and "-", and the panel
    // progress bar is disabled.
    QVERIFY(!c.window.busy);
    QVERIFY(!c.busyAtFinish);
    QCOMPARE(c.label("ConvertProgressLabel"), QStringLiteral("Обработано файлов: 0 из 0"));
    QCOMPARE(c.label("OscProgressLabel"), QStringLiteral("Текущий осциллограф: -"));
    QVERIFY(!c.child<QProgressBar>("OscProgressBar")->isEnabled());

    const QStringList names{"CH1", "Speed", "CH3", "CH4"};
    VERIFY_CSD(output(work, QStringLiteral("A_big_B")), expectedTekCsd(QStringLiteral("big"), names, 40000));
    VERIFY_CSD(output(work, QStringLiteral("A_run.1_B")), expectedTekCsd(QStringLiteral("run.1"), names, 5));
    VERIFY_CSD(output(work, QStringLiteral("A_small_B")), expectedTekCsd(QStringLiteral("small"), names, 3));
    // Exactly three files: one per input, and nothing else in the result folder.
    QCOMPARE(QDir(work.filePath(QStringLiteral("out"))).entryList(QDir::Files).size(), 3);
}

// Two panels, each with one failure. Panel 0 holds a good four-channel file and a two-channel one.
// Panel 1 holds a path that is never written and a one-channel .dat file. Each panel reports its
// failures in a box of its own, in panel order, and the good files of both panels are still
// written.
void TestSequenceRun::eachPanelHasItsOwnErrorBox()
{
    TestWorkDir work;
    const QString in = work.filePath(QStringLiteral("in"));
    const QString twoChannels = write(in, QStringLiteral("two.csv"), tekCsv(2, 10));
    const QString missing = in + QStringLiteral("/missing.dat");
    const QString lecroy = write(in, QStringLiteral("C1shot.dat"), lecroyDat(8));
    ConverterWindow c;
    c.setPanels(2);
    c.setKit(0, {write(in, QStringLiteral("good.csv"), tekCsv(4, 10)), twoChannels}, 0, 4);
    c.setKit(1, {missing, lecroy}, 7, 1);
    // Only a folder and no affixes: each output takes the input's base name, so good.csv becomes
    // good.csd in the work folder itself.
    c.setResult(work.path());
    DialogScript script;
    // Two boxes queued, one per panel.
    script.messageBox().messageBox();
    c.start();
    QVERIFY(c.waitForRuns(1));
    QCOMPARE(script.seenBoxes(),
             (QStringList{QStringLiteral("Ошибки при обработке файлов|Несовпадение каналов в файле %1: ожидается 4, "
                                         "получено 2.")
                              .arg(twoChannels),
                          QStringLiteral("Ошибки при обработке файлов|Не удалось открыть файл: %1").arg(missing)}));
    // A file that fails leaves no output behind.
    QVERIFY(!QFileInfo::exists(work.filePath(QStringLiteral("two.csd"))));
    VERIFY_CSD(work.filePath(QStringLiteral("good.csd")),
               expectedTekCsd(QStringLiteral("good"), {"CH1", "CH2", "CH3", "CH4"}, 10));
    // Expected content of the eight-point .dat output: key 0.5·i and one Ampl column of 7.25 + i,
    // so the fourth row is key 1.5 with value 10.25.
    QVector<double> keys;
    QVector<QVector<double>> rows;
    for (int i = 0; i < 8; ++i) {
        keys.append(0.5 * i);
        rows.append(QVector<double>{7.25 + i});
    }
    VERIFY_CSD(work.filePath(QStringLiteral("C1shot.csd")),
               expectedCsd(QStringLiteral("C1shot"), {QStringLiteral("Ampl")}, keys, rows));
}

// "two" makes two channel mismatches. "32" makes thirty-two paths that are never written, so each
// one fails at opening.
void TestSequenceRun::filesFailingAtOnceAreAllReported_data()
{
    QTest::addColumn<int>("unreadable");
    QTest::addColumn<int>("mismatched");
    QTest::newRow("two") << 0 << 2;
    QTest::newRow("32") << 32 << 0;
}

// The tasks of a panel fail at the same time; every failure reaches the panel's box
// once, and the good file beside them is written.
void TestSequenceRun::filesFailingAtOnceAreAllReported()
{
    QFETCH(int, unreadable);
    QFETCH(int, mismatched);
    TestWorkDir work;
    const QString in = work.filePath(QStringLiteral("in"));
    // The good file comes first; the message each failing input should produce is collected beside
    // it.
    QStringList files{write(in, QStringLiteral("good.csv"), tekCsv(4, 3))};
    QStringList expected;
    for (int i = 0; i < mismatched; ++i) {
        files.append(write(in, QStringLiteral("two%1.csv").arg(i), tekCsv(2, 3)));
        expected.append(QStringLiteral("Несовпадение каналов в файле %1: ожидается 4, получено 2.").arg(files.last()));
    }
    for (int i = 0; i < unreadable; ++i) {
        // These paths are built but never written, so opening them fails.
        files.append(in + QStringLiteral("/missing%1.csv").arg(i));
        expected.append(QStringLiteral("Не удалось открыть файл: %1").arg(files.last()));
    }
    ConverterWindow c;
    c.setKit(0, files, 0, 4);
    c.setResult(work.path());
    DialogScript script;
    script.messageBox();
    c.start();
    QVERIFY(c.waitForRuns(1));
    // All failures of the panel share one box.
    QCOMPARE(script.seenBoxes().size(), 1);
    QString box = script.seenBoxes().first();
    QVERIFY(box.startsWith(QStringLiteral("Ошибки при обработке файлов|")));
    // The text after the first '|' holds one message per line.
    QStringList shown = box.section(QLatin1Char('|'), 1).split(QLatin1Char('\n'));
    // Both sides are sorted because the tasks report in whatever order they finish.
    shown.sort();
    expected.sort();
    QCOMPARE(shown, expected);
    // Among the .csd files only the good one exists, so no failure wrote an output.
    QCOMPARE(QDir(work.path()).entryList({QStringLiteral("*.csd")}), QStringList{QStringLiteral("good.csd")});
}

// Tektronix scopes name every capture tek0000.csv..., so two panels hold inputs of
// one name, and a folder may hold x.csv beside x.CSV. No output is lost: the first
// input keeps its name, the later ones get the first free "_2", "_3"..., and the
// end of the run lists them.
void TestSequenceRun::inputsOfOneOutputNameGetDistinctOutputsAndAreListed()
{
    // Trace of the naming: panel 0 writes S_tek0000_M and S_tek0001_M. In panel 1, tek0000_2.csv
    // keeps S_tek0000_2_M even though it comes later in the list, so the names each input would
    // take are reserved before suffixes are handed out. The second tek0000 therefore gets _3, the
    // second tek0001 gets _2, and x.CSV after x.csv gets S_x_2_M. Only these three appear in the
    // notes.
    TestWorkDir work;
    const QString one = work.filePath(QStringLiteral("in/one"));
    const QString two = work.filePath(QStringLiteral("in/two"));
    const QString out = work.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    ConverterWindow c;
    c.setPanels(2);
    // Two channels per panel. The third tekCsv argument gives each input distinct data, recorded
    // as base in the table below so each output can be traced to its input.
    c.setKit(0, {write(one, QStringLiteral("tek0000.csv"), tekCsv(2, 3, 1)), write(one, QStringLiteral("tek0001.csv"), tekCsv(2, 3, 2))},
             8, 2);
    const QStringList second{write(two, QStringLiteral("tek0000.csv"), tekCsv(2, 3, 3)),
                             write(two, QStringLiteral("tek0001.csv"), tekCsv(2, 3, 4)),
                             write(two, QStringLiteral("tek0000_2.csv"), tekCsv(2, 3, 5)),
                             write(two, QStringLiteral("x.csv"), tekCsv(2, 3, 6)),
                             write(two, QStringLiteral("x.CSV"), tekCsv(2, 3, 7))};
    c.setKit(1, second, 0, 2);
    c.setResult(out, QStringLiteral("S"), QStringLiteral("M"));
    DialogScript script;
    script.messageBox();
    c.start();
    QVERIFY(c.waitForRuns(1));

    // Each note names the input, the name it was written under and the name it could not take.
    const QString note = QStringLiteral("Файл %1 записан как %2: имя %3 занято другим входным файлом.");
    const QStringList notes{note.arg(second[0], QStringLiteral("S_tek0000_3_M.csd"), QStringLiteral("S_tek0000_M.csd")),
                            note.arg(second[1], QStringLiteral("S_tek0001_2_M.csd"), QStringLiteral("S_tek0001_M.csd")),
                            note.arg(second[4], QStringLiteral("S_x_2_M.csd"), QStringLiteral("S_x_M.csd"))};
    // One notes box for the run, its lines in the order of the inputs.
    QCOMPARE(script.seenBoxes(),
             QStringList{QStringLiteral("Замечания по обработке файлов|") + notes.join(QLatin1Char('\n'))});
    // Output base name, the input base name the output should carry, and the data value of the
    // input expected there.
    const struct {
        const char *output;
        const char *source;
        int base;
    } outputs[] = {{"S_tek0000_M", "tek0000", 1},   {"S_tek0001_M", "tek0001", 2}, {"S_tek0000_3_M", "tek0000", 3},
                   {"S_tek0001_2_M", "tek0001", 4}, {"S_tek0000_2_M", "tek0000_2", 5}, {"S_x_M", "x", 6},
                   {"S_x_2_M", "x", 7}};
    // Seven inputs give seven outputs: no input overwrote another.
    QCOMPARE(QDir(out).entryList(QDir::Files).size(), 7);
    for (const auto &o : outputs)
        VERIFY_CSD(out + QLatin1Char('/') + QLatin1String(o.output) + QStringLiteral(".csd"),
                   expectedTekCsd(QLatin1String(o.source), {"CH1", "CH2"}, 3, o.base));
}

// Each row gives the panel whose announcement triggers the stop, the counts the report must give,
// and the number of files on disk.
void TestSequenceRun::stopIsFoundAfterThePanel_data()
{
    QTest::addColumn<int>("stopInPanel");
    QTest::addColumn<QString>("report");
    QTest::addColumn<int>("outputs");
    // The panel after which the stop is found is not counted, its outputs are.
    QTest::newRow("panel 2 of 3") << 2 << "Обработано осциллографов: 1 из 3.\nОбработано файлов: 10 из 15." << 10;
    QTest::newRow("last panel") << 3 << "Обработано осциллографов: 2 из 3.\nОбработано файлов: 15 из 15." << 15;
}

void TestSequenceRun::stopIsFoundAfterThePanel()
{
    QFETCH(int, stopInPanel);
    QFETCH(QString, report);
    QFETCH(int, outputs);
    TestWorkDir work;
    const QString out = work.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    ConverterWindow c;
    c.setPanels(3);
    for (int p = 0; p < 3; ++p)
        c.setKit(p, panelFiles(work, p + 1, 5), 8, 4);
    c.setResult(out);
    // Calls stop when the progress announces the chosen panel; every announcement must give a
    // total of three.
    QObject::connect(&c.window, &CsdConvert::updateOscProgress, [&](int current, int total) {
        QCOMPARE(total, 3);
        if (current == stopInPanel)
            c.stop();
    });
    DialogScript script;
    script.messageBox();
    c.start();
    QVERIFY(c.waitForRuns(1));
    QCOMPARE(script.seenBoxes(),
             QStringList{QStringLiteral("Операция прервана|Обработка была прервана.\n") + report});
    // The flag is cleared once the run has ended, and the window is idle.
    QVERIFY(!c.window.stopRequested);
    QVERIFY(!c.window.busy);
    const QStringList written = QDir(out).entryList(QDir::Files);
    QCOMPARE(written.size(), outputs);
    // The last file of panel 2 exists in both rows, since that panel always finishes.
    QCOMPARE(written.contains(QStringLiteral("p2_4.csd")), true);
    // Panel 3's first output exists only when the stop came during panel 3.
    QCOMPARE(written.contains(QStringLiteral("p3_0.csd")), stopInPanel == 3);
    // The file label is reset after a stopped run too.
    QCOMPARE(c.label("ConvertProgressLabel"), QStringLiteral("Обработано файлов: 0 из 0"));
}

// Stops right after start, while panel 0 runs, and its two files still finish. The report counts 0
// of 2 panels and 1 of 3 files, since a.csv was written and bad.csv failed. It carries the channel
// mismatch after a blank line in the same box, not in a separate error box.
void TestSequenceRun::stopReportCarriesThePanelsErrorsAndTheNextRunStartsClean()
{
    TestWorkDir work;
    const QString in = work.filePath(QStringLiteral("in"));
    const QString bad = write(in, QStringLiteral("bad.csv"), tekCsv(3, 5));
    ConverterWindow c;
    c.setPanels(2);
    c.setKit(0, {bad, write(in, QStringLiteral("a.csv"), tekCsv(4, 5))}, 0, 4);
    c.setKit(1, {write(in, QStringLiteral("b.csv"), tekCsv(4, 5))}, 0, 4);
    c.setResult(work.path());
    DialogScript script;
    script.messageBox();
    c.start();
    c.stop();
    QVERIFY(c.waitForRuns(1));
    QCOMPARE(script.seenBoxes(),
             QStringList{QStringLiteral("Операция прервана|Обработка была прервана.\nОбработано осциллографов: 0 из "
                                        "2.\nОбработано файлов: 1 из 3.\n\nОшибки при обработке файлов:\n"
                                        "Несовпадение каналов в файле %1: ожидается 4, получено 3.")
                             .arg(bad)});

    // The next run reports only its own inputs.
    c.setKit(0, {write(in, QStringLiteral("c.csv"), tekCsv(4, 5))}, 0, 4);
    // Panel 0 now holds only c.csv, panel 1 keeps b.csv, and no further box is queued.
    c.start();
    QVERIFY(c.waitForRuns(2));
    // Still one box: the second run has no failure, and the earlier mismatch is not reported
    // again.
    QCOMPARE(script.seenBoxes().size(), 1);
    // b.csd shows that panel 1, never reached in the stopped run, ran this time.
    QVERIFY(QFileInfo::exists(work.filePath(QStringLiteral("b.csd"))));
}

// A stop without a run only sets the flag. start clears it, so the run goes through with no
// interrupt box and writes its outputs, p1_1.csd among them.
void TestSequenceRun::stopBeforeStartHasNoEffect()
{
    TestWorkDir work;
    ConverterWindow c;
    c.setKit(0, panelFiles(work, 1, 2), 0, 4);
    c.setResult(work.path());
    c.stop();
    QVERIFY(c.window.stopRequested);
    DialogScript script;
    c.start();
    QVERIFY(!c.window.stopRequested);
    QVERIFY(c.waitForRuns(1));
    QVERIFY(script.seenBoxes().isEmpty());
    QVERIFY(QFileInfo::exists(work.filePath(QStringLiteral("p1_1.csd"))));
}

void TestSequenceRun::startWhileBusyIsRefused()
{
    TestWorkDir work;
    ConverterWindow c;
    // Files of 2000 points keep the run going while the second start is tried.
    c.setKit(0, panelFiles(work, 1, 3, 2000), 0, 4);
    c.setResult(work.path());
    c.start();
    QVERIFY(c.window.busy);
    // The box is modal: the run may go on and even end while it is shown.
    DialogScript script;
    script.messageBox();
    // The second start is refused with an error box instead of starting another run.
    c.start();
    QCOMPARE(script.seenBoxes(), QStringList{QStringLiteral("Ошибка|Выполняется обработка файлов.\nПожалуйста "
                                                            "подождите или отмените операцию")});
    QVERIFY(c.waitForRuns(1));
    // An extra wait lets any further finish arrive before the finished runs are counted: the count
    // must stay one.
    QTest::qWait(50);
    QCOMPARE(c.finishedRuns, 1);
    QVERIFY(QFileInfo::exists(work.filePath(QStringLiteral("p1_2.csd"))));
}

// Closing during a run hides the window but does not stop the run. It stays busy, completes,
// writes ok.csd and still shows the error box for two.csv.
void TestSequenceRun::closingTheWindowDuringARunHidesItAndTheRunCompletes()
{
    TestWorkDir work;
    const QString in = work.filePath(QStringLiteral("in"));
    ConverterWindow c;
    c.setKit(0, {write(in, QStringLiteral("ok.csv"), tekCsv(4, 3000)), write(in, QStringLiteral("two.csv"), tekCsv(2, 3))},
             0, 4);
    c.setResult(work.path());
    // The window is shown and exposed first, so that its hiding can be seen.
    c.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&c.window));
    DialogScript script;
    script.messageBox();
    c.start();
    // Invokes the close button's slot by name, as a click would.
    c.call("on_closeButton_clicked");
    QVERIFY(!c.window.isVisible());
    QVERIFY(c.window.busy);
    QVERIFY(c.waitForRuns(1));
    // Its message box still appears.
    QCOMPARE(script.seenBoxes().size(), 1);
    QVERIFY(script.seenBoxes().first().startsWith(QStringLiteral("Ошибки при обработке файлов|")));
    QVERIFY(QFileInfo::exists(work.filePath(QStringLiteral("ok.csd"))));
}

void TestSequenceRun::waitingForTheEndOfARunAfterAStopCompletes()
{
    // What the main window's close does: set the stop flag, then let events flow
    // until the run has ended.
    TestWorkDir work;
    ConverterWindow c;
    c.setPanels(2);
    c.setKit(0, panelFiles(work, 1, 3, 500), 0, 4);
    c.setKit(1, panelFiles(work, 2, 3, 500), 0, 4);
    c.setResult(work.path());
    DialogScript script;
    script.messageBox();
    c.start();
    // Sets the flag directly instead of calling stop.
    c.window.stopRequested = true;
    QEventLoop wait;
    QObject::connect(&c.window, &CsdConvert::runFinished, &wait, &QEventLoop::quit);
    // A one-minute bound: a run that never ends fails the test instead of hanging it.
    QTimer::singleShot(60000, &wait, &QEventLoop::quit);
    // If the run has already ended, runFinished has gone by and exec would return only at the
    // bound, so the loop is entered only while busy.
    if (c.window.busy)
        wait.exec();
    QVERIFY(!c.window.busy);
    QCOMPARE(c.finishedRuns, 1);
    // The report counts the outputs on the disk: the whole first panel.
    QCOMPARE(script.seenBoxes(), QStringList{QStringLiteral("Операция прервана|Обработка была прервана.\nОбработано "
                                                            "осциллографов: 0 из 2.\nОбработано файлов: 3 из 6.")});
    QCOMPARE(QDir(work.path()).entryList({QStringLiteral("*.csd")}),
             (QStringList{"p1_0.csd", "p1_1.csd", "p1_2.csd"}));
}

// The .moc included next carries the meta-object code for the Q_OBJECT class declared in this
// file.
VORANTIX_TEST_MAIN(TestSequenceRun)
#include "tst_sequencerun.moc"
