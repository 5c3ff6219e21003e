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

class TestSequenceRun : public QObject
{
    Q_OBJECT
private slots:
    void progressNamesAndOutputsOfOnePanel();
    void eachPanelHasItsOwnErrorBox();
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
    return ConverterFiles::panelFiles(work.filePath(QStringLiteral("in")), panel, count, points);
}

QString output(const TestWorkDir &work, const QString &name)
{
    return work.filePath(QStringLiteral("out/") + name + QStringLiteral(".csd"));
}

} // namespace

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
    c.setKit(0, files, 8, 4);
    c.kit(0)->nameBoxes[1]->setEditText(QStringLiteral("Speed"));
    c.setResult(work.filePath(QStringLiteral("out")), QStringLiteral("A"), QStringLiteral("B"));
    DialogScript script;
    c.start();
    QVERIFY(c.window.busy);
    QCOMPARE(c.label("ConvertProgressLabel"), QStringLiteral("Обработано файлов: 0 из 3"));
    QCOMPARE(c.label("OscProgressLabel"), QStringLiteral("Текущий осциллограф: 1 из 1"));
    QVERIFY(c.child<QProgressBar>("ConvertProgressBar")->isEnabled());
    // A name typed during the run does not reach it.
    c.kit(0)->nameBoxes[2]->setEditText(QStringLiteral("Late"));
    QStringList labels;
    QObject::connect(&c.window, &CsdConvert::updateFileProgress,
                     [&] { labels.append(c.label("ConvertProgressLabel")); });
    QVERIFY(c.waitForRuns(1));

    QCOMPARE(labels, (QStringList{QStringLiteral("Обработано файлов: 1 из 3"), QStringLiteral("Обработано файлов: 2 из 3"),
                                  QStringLiteral("Обработано файлов: 3 из 3")}));
    QVERIFY(script.seenBoxes().isEmpty());
    QVERIFY(!c.window.busy);
    QVERIFY(!c.busyAtFinish);
    QCOMPARE(c.label("ConvertProgressLabel"), QStringLiteral("Обработано файлов: 0 из 0"));
    QCOMPARE(c.label("OscProgressLabel"), QStringLiteral("Текущий осциллограф: -"));
    QVERIFY(!c.child<QProgressBar>("OscProgressBar")->isEnabled());

    const Csdf big = readCsdf(output(work, QStringLiteral("A_big_B")));
    QVERIFY(big.ok);
    QCOMPARE(big.names, (QStringList{"CH1", "Speed", "CH3", "CH4"}));
    QCOMPARE(big.rows.size(), 40000);
    const Csdf dotted = readCsdf(output(work, QStringLiteral("A_run.1_B")));
    QVERIFY(dotted.ok);
    QCOMPARE(dotted.rows.size(), 5);
    QCOMPARE(dotted.rows[4], (QVector<double>{104, 204, 304, 404}));
    QVERIFY(QFileInfo::exists(output(work, QStringLiteral("A_small_B"))));
    QCOMPARE(QDir(work.filePath(QStringLiteral("out"))).entryList(QDir::Files).size(), 3);
}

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
    c.setResult(work.path());
    DialogScript script;
    script.messageBox().messageBox();
    c.start();
    QVERIFY(c.waitForRuns(1));
    QCOMPARE(script.seenBoxes(),
             (QStringList{QStringLiteral("Ошибки при обработке файлов|Несовпадение каналов в файле %1: ожидается 4, "
                                         "получено 2.")
                              .arg(twoChannels),
                          QStringLiteral("Ошибки при обработке файлов|Не удалось открыть файл: %1").arg(missing)}));
    QVERIFY(!QFileInfo::exists(work.filePath(QStringLiteral("two.csd"))));
    QVERIFY(QFileInfo::exists(work.filePath(QStringLiteral("good.csd"))));
    const Csdf shot = readCsdf(work.filePath(QStringLiteral("C1shot.csd")));
    QCOMPARE(shot.names, QStringList{QStringLiteral("Ampl")});
    QCOMPARE(shot.rows.size(), 8);
}

void TestSequenceRun::stopIsFoundAfterThePanel_data()
{
    QTest::addColumn<int>("stopInPanel");
    QTest::addColumn<QString>("report");
    QTest::addColumn<int>("outputs");
    QTest::newRow("panel 2 of 3") << 2 << "Обработано осциллографов: 1 из 3.\nОбработано файлов: 5 из 15." << 10;
    QTest::newRow("last panel") << 3 << "Обработано осциллографов: 2 из 3.\nОбработано файлов: 10 из 15." << 15;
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
    QVERIFY(!c.window.stopRequested);
    QVERIFY(!c.window.busy);
    const QStringList written = QDir(out).entryList(QDir::Files);
    QCOMPARE(written.size(), outputs);
    QCOMPARE(written.contains(QStringLiteral("p2_4.csd")), true);
    QCOMPARE(written.contains(QStringLiteral("p3_0.csd")), stopInPanel == 3);
    QCOMPARE(c.label("ConvertProgressLabel"), QStringLiteral("Обработано файлов: 0 из 0"));
}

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
                                        "2.\nОбработано файлов: 0 из 3.\n\nОшибки при обработке файлов:\n"
                                        "Несовпадение каналов в файле %1: ожидается 4, получено 3.")
                             .arg(bad)});

    // The next run reports only its own inputs.
    c.setKit(0, {write(in, QStringLiteral("c.csv"), tekCsv(4, 5))}, 0, 4);
    c.start();
    QVERIFY(c.waitForRuns(2));
    QCOMPARE(script.seenBoxes().size(), 1);
    QVERIFY(QFileInfo::exists(work.filePath(QStringLiteral("b.csd"))));
}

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
    c.setKit(0, panelFiles(work, 1, 3, 2000), 0, 4);
    c.setResult(work.path());
    c.start();
    QVERIFY(c.window.busy);
    // The box is modal: the run may go on and even end while it is shown.
    DialogScript script;
    script.messageBox();
    c.start();
    QCOMPARE(script.seenBoxes(), QStringList{QStringLiteral("Ошибка|Выполняется обработка файлов.\nПожалуйста "
                                                            "подождите или отмените операцию")});
    QVERIFY(c.waitForRuns(1));
    QTest::qWait(50);
    QCOMPARE(c.finishedRuns, 1);
    QVERIFY(QFileInfo::exists(work.filePath(QStringLiteral("p1_2.csd"))));
}

void TestSequenceRun::closingTheWindowDuringARunHidesItAndTheRunCompletes()
{
    TestWorkDir work;
    const QString in = work.filePath(QStringLiteral("in"));
    ConverterWindow c;
    c.setKit(0, {write(in, QStringLiteral("ok.csv"), tekCsv(4, 3000)), write(in, QStringLiteral("two.csv"), tekCsv(2, 3))},
             0, 4);
    c.setResult(work.path());
    c.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&c.window));
    DialogScript script;
    script.messageBox();
    c.start();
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
    c.window.stopRequested = true;
    QEventLoop wait;
    QObject::connect(&c.window, &CsdConvert::runFinished, &wait, &QEventLoop::quit);
    QTimer::singleShot(60000, &wait, &QEventLoop::quit);
    if (c.window.busy)
        wait.exec();
    QVERIFY(!c.window.busy);
    QCOMPARE(c.finishedRuns, 1);
    QVERIFY(script.seenBoxes().value(0).contains(QStringLiteral("Обработано осциллографов: 0 из 2.")));
    QVERIFY(QFileInfo::exists(work.filePath(QStringLiteral("p1_2.csd"))));
    QVERIFY(!QFileInfo::exists(work.filePath(QStringLiteral("p2_0.csd"))));
}

VORANTIX_TEST_MAIN(TestSequenceRun)
#include "tst_sequencerun.moc"
