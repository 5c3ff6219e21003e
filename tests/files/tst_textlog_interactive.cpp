/*
 * Drives FileOperations::open with scripted dialogs. DialogScript queues answers for the options
 * dialog and the message boxes that open raises, and the options helper sets the
 * AdvOpenSettingsDlg widgets by object name before pressing OK. The change-log cases check how
 * empty, missing or marked cells repeat the previous value and how the key axis is scaled. Other
 * cases check cancelling through the dialog or at a progress step, that no thread or filled memory
 * outlives a cancel, that the previous options dialog is deleted on the next read, and the
 * question about merging LeCroy channel files. Each case checks the returned list and, where it
 * matters, params, cancelRequested, the status signal and LastFile.
 */
#include "data/logparam.h"
#include "data/settings.h"
#include "files/advopensettingsdlg.h"
#include "files/fileoperations.h"

#include "cancelatstep.h"
#include "dialogscript.h"
#include "scaninputs.h"
#include "testapp.h"
#include "testbounds.h"
#include "testworkdir.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextCodec>
#include <QtTest>

using Columns = QList<QVector<double>>;

namespace {

// Answers the options dialog: clicks the radio buttons, sets the marker widgets and
// the axis option, then presses OK as the user would.
DialogScript::Answer options(const QStringList &clicks, int number = 0, const QString &symbol = QString(),
                             bool coreAxis = false)
{
    // Returns false for any widget that is not the options dialog. The controls are found by
    // object name, so each named radio button, spin box, line edit, check box and button box must
    // exist in the dialog.
    return [=](QWidget *w) {
        auto *dialog = qobject_cast<AdvOpenSettingsDlg *>(w);
        if (!dialog)
            return false;
        for (const QString &name : clicks)
            dialog->findChild<QRadioButton *>(name)->click();
        // The spin box and marker line are set even when their radio button is not clicked, so
        // every answer leaves them at known values.
        dialog->findChild<QSpinBox *>(QStringLiteral("valueSpin"))->setValue(number);
        dialog->findChild<QLineEdit *>(QStringLiteral("symLine"))->setText(symbol);
        // A click toggles the check box, so this turns the axis option on only when the dialog
        // shows it unchecked.
        if (coreAxis)
            dialog->findChild<QCheckBox *>(QStringLiteral("needCoreAxis"))->click();
        dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok)->click();
        return true;
    };
}

// Copies each parameter's samples into a QVector so whole columns can be compared with QCOMPARE
// and QTEST.
Columns columns(const QVector<LogParam *> &params)
{
    Columns out;
    for (const LogParam *p : params)
        out << QVector<double>(p->samples.begin(), p->samples.end());
    return out;
}

QStringList names(const QVector<LogParam *> &params)
{
    QStringList out;
    for (const LogParam *p : params)
        out << p->name;
    return out;
}

// Builds the merge question as the script records a message box, with title and text joined by
// '|'. count is the number of channel files found, the opened one included.
const QString questionOf(int count)
{
    return QStringLiteral("Успех|Найдено всего %1 файлов с дополнительными каналами.\n Объединить файлы в один?")
        .arg(count);
}

} // namespace

class TestTextLogInteractive : public QObject
{
    Q_OBJECT
private slots:
    // The progress delay is static and the cancel tests set it to 0, so each test starts again
    // from 2000.
    void init() { FileOperations::setProgressDelay(2000); }

    void changeLog_data();
    void changeLog();
    void permanentAfterSwitchingBack();
    void rejectedOptionsCancel();
    void progressCancelLeavesNothing_data();
    void progressCancelLeavesNothing();
    void cancelEndsAReadOfShortRowsAtOnce();
    void optionsDialogIsKeptUntilTheNextRead();
    void lecroyQuestion_data();
    void lecroyQuestion();
    void lecroyMergeReadsTheMergedFile();
    void lecroyWithoutUserAsksNothing();
    void lecroyQuestionOnlyForTheLecroyFormat();
};

void TestTextLogInteractive::changeLog_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<bool>("coreAxis");
    QTest::addColumn<Columns>("samples");
    QTest::addColumn<double>("keyOffset");
    QTest::addColumn<double>("keyStep");

    // With the change-log option an empty cell repeats the parameter's previous value, and keys in
    // seconds are scaled to milliseconds, hence the step of 1000 for times 0, 1 and 2.
    const QStringList change{"changeLogRadio"};
    const QStringList number{"changeLogRadio", "valueRadio"};
    const QStringList symbol{"changeLogRadio", "symRadio"};
    QTest::newRow("empty cell repeats") << QByteArray("t;A;B\n0;5;7\n1;;8\n2;6;\n") << change << 0 << QString() << false
                                        << Columns{{5, 5, 6}, {7, 8, 8}} << 0.0 << 1000.0;
    // With no previous value, an empty first-row cell reads 0, and the next empty cell repeats
    // that 0: A reads 0, 0, 4.
    QTest::newRow("empty cell in the first row is 0")
        << QByteArray("t;A;B\n0;;1\n1;;2\n2;4;\n") << change << 0 << QString() << false
        << Columns{{0, 0, 4}, {1, 2, 2}} << 0.0 << 1000.0;
    // A row missing its last cells repeats them too: B stays 2 in the row "1;3".
    QTest::newRow("missing cells repeat") << QByteArray("t;A;B\n0;1;2\n1;3\n") << change << 0 << QString() << false
                                          << Columns{{1, 3}, {2, 2}} << 0.0 << 1000.0;
    // Times of 0.5 and 1.5 seconds give an offset of 0.5 × 1000 = 500 and a step of 1000.
    QTest::newRow("time in seconds") << QByteArray("t;A\n0,5;1\n1,5;2\n") << change << 0 << QString() << false
                                     << Columns{{1, 2}} << 500.0 << 1000.0;
    // With the number marker at 0, a cell equal to 0 repeats like an empty one, and so does text:
    // 5, 0, abc, 7 read as 5, 5, 5, 7.
    QTest::newRow("number 0: zero and text repeat") << QByteArray("t;A\n0;5\n1;0\n2;abc\n3;7\n") << number << 0
                                                    << QString() << false << Columns{{5, 5, 5, 7}} << 0.0 << 1000.0;
    // The marker 3 matches both "3" and "3,0".
    QTest::newRow("number 3") << QByteArray("t;A\n0;5\n1;3\n2;3,0\n3;4\n") << number << 3 << QString() << false
                              << Columns{{5, 5, 5, 4}} << 0.0 << 1000.0;
    QTest::newRow("character '-'") << QByteArray("t;A\n0;5\n1;-\n2;6\n") << symbol << 0 << "-" << false
                                   << Columns{{5, 5, 6}} << 0.0 << 1000.0;
    // ',' as the marker matches no cell, so the cell "," reads as a number, 0.
    QTest::newRow("character ',' never matches") << QByteArray("t;A\n0;5\n1;,\n2;6\n") << symbol << 0 << "," << false
                                                 << Columns{{5, 0, 6}} << 0.0 << 1000.0;
    QTest::newRow("character '.' matches ','") << QByteArray("t;A\n0;5\n1;,\n2;6\n") << symbol << 0 << "." << false
                                               << Columns{{5, 5, 6}} << 0.0 << 1000.0;
    QTest::newRow("no character: empty cells") << QByteArray("t;A\n0;5\n1;\n2;6\n") << symbol << 0 << QString() << false
                                               << Columns{{5, 5, 6}} << 0.0 << 1000.0;
    // A milliseconds header keeps its times as they are: times 0 and 10 give a step of 10, not
    // 10,000.
    QTest::newRow("milliseconds header is not scaled")
        << QTextCodec::codecForName("windows-1251")->fromUnicode(QStringLiteral("№ точки;Время, мсек;A\n0;0;1\n1;10;\n"))
        << change << 0 << QString() << false << Columns{{1, 1}} << 0.0 << 10.0;
    // With the generated axis, the time column t becomes a parameter with samples 7 and 9, and the
    // keys number the points at a step of 1000.
    QTest::newRow("generated axis steps by 1000") << QByteArray("t;A\n7;1\n9;\n") << change << 0 << QString() << true
                                                  << Columns{{7, 9}, {1, 1}} << 0.0 << 1000.0;
}

void TestTextLogInteractive::changeLog()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, clicks);
    QFETCH(int, number);
    QFETCH(QString, symbol);
    QFETCH(bool, coreAxis);
    TestWorkDir dir;
    const QString path = dir.write(QStringLiteral("changes.csv"), content);
    FileOperations files;
    DialogScript script;
    script.add(options(clicks, number, symbol, coreAxis));
    QVector<LogParam *> *list = files.open(path, 2);
    QCOMPARE(script.pending(), 0);
    QVERIFY(list);
    QTEST(columns(*list), "samples");
    QTEST(list->first()->keyOffset, "keyOffset");
    QTEST(list->last()->keyStep, "keyStep");
    QCOMPARE(Settings::instance()->value(Settings::LastFile).toString(), path);
}

void TestTextLogInteractive::permanentAfterSwitchingBack()
{
    TestWorkDir dir;
    const QString path = dir.write(QStringLiteral("changes.csv"), "t;A;B\n0;5;7\n1;;8\n2;6;\n");
    FileOperations files;
    DialogScript script;
    // Choosing change log and then permanent log again reads as permanent: empty cells give 0 and
    // the step stays 1.
    script.add(options({"changeLogRadio", "permanentLogRadio"}));
    QVector<LogParam *> *list = files.open(path, 2);
    QVERIFY(list);
    QCOMPARE(columns(*list), (Columns{{5, 0, 6}, {7, 8, 0}}));
    QCOMPARE(list->first()->keyStep, 1.0);
}

void TestTextLogInteractive::rejectedOptionsCancel()
{
    TestWorkDir dir;
    const QString path = dir.write(QStringLiteral("log.csv"), "t;A\n0;1\n1;2\n");
    FileOperations files;
    // cancelRequested is set beforehand so the test shows that open clears it even when the
    // options dialog is rejected.
    files.cancelRequested = true;
    QSignalSpy status(&files, &FileOperations::newStatus);
    DialogScript script;
    script.reject();
    QVERIFY(!files.open(path, 2));
    QVERIFY(!files.params);
    QVERIFY(!files.cancelRequested);
    QCOMPARE(status.size(), 0);
    QVERIFY(script.seenBoxes().isEmpty());
    QCOMPARE(Settings::instance()->value(Settings::LastFile).toString(), QString());
}

void TestTextLogInteractive::progressCancelLeavesNothing_data()
{
    QTest::addColumn<int>("rows");
    QTest::newRow("one pass") << 200000;
    // Some 11 MB: several stretches of rows, parsed on several threads.
    QTest::newRow("several threads") << 800000;
}

void TestTextLogInteractive::progressCancelLeavesNothing()
{
    QFETCH(int, rows);
    // Counts the process's threads from the Linux task directory, so threads the read leaves
    // behind can be found.
    const auto threadsRunning = [] {
        return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
    };
    const int threadsBefore = threadsRunning();
    QVERIFY2(threadsBefore > 0, "/proc/self/task cannot be listed: the threads left running are not counted");
    TestWorkDir dir;
    QByteArray content("t;A;B\n");
    for (int i = 0; i < rows; ++i)
        content += QByteArray::number(i) + ";1,5;2,5\n";
    const QString path = dir.write(QStringLiteral("big.csv"), content);
    content.clear();
    // With no progress delay, the progress step at which CancelAtStep presses cancel is reached at
    // once.
    FileOperations::setProgressDelay(0);
    FileOperations files;
    QSignalSpy status(&files, &FileOperations::newStatus);
    // Pressed at the pass's first step: with several threads, while they parse.
    CancelAtStep cancel(1);
    DialogScript script;
    script.accept();
    const bool read = files.open(path, 2) != nullptr;
    QVERIFY(cancel.pressed);
    QVERIFY(!read);
    QVERIFY(!files.params);
    QVERIFY(!files.cancelRequested);
    QCOMPARE(status.size(), 0);
    QVERIFY(script.seenBoxes().isEmpty());
    QCOMPARE(Settings::instance()->value(Settings::LastFile).toString(), QString());
    // Every thread of the read has ended with it. A joined thread leaves the
    // process's task list a moment after the join, longer on a busy machine.
    QTRY_COMPARE_WITH_TIMEOUT(threadsRunning(), threadsBefore, TestBounds::answerMs);
}

// A header of 20,000 names over 20,000 rows of two cells: 120 KB whose missing
// cells, filled, are 3.2 GB of samples, read for seconds. Cancel, pressed at the
// middle row (1.6 GB filled by then), ends the read at once: nothing more is filled. The sanitizer builds read 4,000 rows (640 MB planned): the same cells per
// row, an affordable whole; their instrumented stores make every run of filled
// cells several times slower.
void TestTextLogInteractive::cancelEndsAReadOfShortRowsAtOnce()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr int rows = 4000;
#else
    constexpr int rows = 20000;
#endif
    TestWorkDir dir;
    const QString path = dir.write(QStringLiteral("short_rows.csv"), ScanInputs::namesOverShortRows(20000, rows));
    FileOperations::setProgressDelay(0);
    FileOperations files;
    DialogScript script;
    script.accept();
    // Cancel is pressed at the middle row: row 10,000 of 20,000, or row 2,000 in the sanitizer
    // builds.
    CancelAtStep cancel(rows / 2);
    const bool read = files.open(path, 2) != nullptr;
    // This is taken right after open returns, so it spans the rest of the read after the press.
    const qint64 afterPress = cancel.sincePress.elapsed();
    QVERIFY(cancel.pressed);
    QVERIFY(!read);
    // The read ends within a moment of the press (a few milliseconds when idle).
    QVERIFY2(afterPress < TestBounds::answerMs, qPrintable(QStringLiteral("%1 ms").arg(afterPress)));
    QVERIFY(!files.params);
    QVERIFY(!files.cancelRequested);
    QVERIFY(script.seenBoxes().isEmpty());
    // Had it filled on, the rest of the plan would have been touched. Under
    // ThreadSanitizer the resident size also holds the sanitizer's own books, which
    // grow by some 230 MB at the end of the read wherever the press comes; the other
    // trees show the fill.
#if !defined(__SANITIZE_THREAD__)
    if (!cancel.peakReset)
        QSKIP("/proc/self/clear_refs cannot be written here: the memory filled after the press is not measured");
    // Each of the 20,000 parameters gets one 8-byte sample per row: 20,000 × rows × 8 bytes are
    // planned. The peak may rise after the press by at most an eighth of that, 400 MB (80 MB for
    // 4,000 rows), well below what filling the second half would touch.
    constexpr qint64 planned = qint64(20000) * rows * 8;
    QVERIFY2(cancel.peakRiseSincePress() < planned / 8,
             qPrintable(QStringLiteral("%1 MB").arg(cancel.peakRiseSincePress() >> 20)));
#endif
}

void TestTextLogInteractive::optionsDialogIsKeptUntilTheNextRead()
{
    TestWorkDir dir;
    const QString path = dir.write(QStringLiteral("log.csv"), "t;A\n0;1\n1;2\n");
    FileOperations files;
    DialogScript script;
    // One accepted options dialog for each of the two opens.
    script.accept().accept();
    QVERIFY(files.open(path, 2));
    QPointer<AdvOpenSettingsDlg> first = files.advDialog;
    QVERIFY(first);
    QVERIFY(files.open(path, 2));
    // The second read makes a new dialog and hands the first to deferred deletion. Sending the
    // posted DeferredDelete events runs that deletion, and the QPointer turns null.
    QVERIFY(files.advDialog != first.data());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!first);
}

void TestTextLogInteractive::lecroyQuestion_data()
{
    QTest::addColumn<QStringList>("siblings");
    QTest::addColumn<int>("count");

    // count includes the opened C1run.dat: 1 when it is alone, 3 with C2 and C4.
    QTest::newRow("alone") << QStringList() << 1;
    QTest::newRow("with two more channels") << QStringList{"C2run.dat", "C4run.dat"} << 3;
}

void TestTextLogInteractive::lecroyQuestion()
{
    QFETCH(QStringList, siblings);
    QFETCH(int, count);
    TestWorkDir dir;
    const QString path = dir.write(QStringLiteral("C1run.dat"), "0 1.5\n1 2.5\n");
    for (const QString &name : qAsConst(siblings))
        dir.write(name, "0 7\n1 8\n");
    // Names that are no channel of "run".
    for (const char *other : {"C5run.dat", "c2run.dat", "C2runx.dat", "C2run.txt", "C3other.dat"})
        dir.write(QString::fromLatin1(other), "0 9\n1 9\n");
    FileOperations files;
    DialogScript script;
    // The options dialog is accepted and the merge question cancelled, so only the opened file is
    // read, as the single channel CH1.
    script.accept().messageBox(QMessageBox::Cancel);
    QVector<LogParam *> *list = files.open(path, 7);
    QCOMPARE(script.seenBoxes(), QStringList{questionOf(count)});
    QVERIFY(list);
    QCOMPARE(names(*list), QStringList{"CH1"});
    QCOMPARE(columns(*list), (Columns{{1.5, 2.5}}));
    QCOMPARE(Settings::instance()->value(Settings::LastFile).toString(), path);
}

void TestTextLogInteractive::lecroyMergeReadsTheMergedFile()
{
    TestWorkDir dir;
    const QString path = dir.write(QStringLiteral("C1run.dat"), "0 1.5\n1 2.5\n");
    dir.write(QStringLiteral("C2run.dat"), "0 7\n1 8\n");
    dir.write(QStringLiteral("C3run.dat"), "5 9\n6 10\n");
    FileOperations files;
    QSignalSpy status(&files, &FileOperations::newStatus);
    DialogScript script;
    // OK goes to the merge question and then to the message that the merged file was made. The
    // parameters come from ALL_run.dat, one per channel file, named C1 to C3.
    script.accept().messageBox(QMessageBox::Ok).messageBox(QMessageBox::Ok);
    QVector<LogParam *> *list = files.open(path, 7);
    const QString merged = dir.filePath(QStringLiteral("ALL_run.dat"));
    QCOMPARE(script.seenBoxes(),
             (QStringList{questionOf(3), QStringLiteral("Успех|Файл %1 успешно создан.").arg(merged)}));
    QVERIFY(list);
    QCOMPARE(names(*list), (QStringList{"C1", "C2", "C3"}));
    QCOMPARE(columns(*list), (Columns{{1.5, 2.5}, {7, 8}, {9, 10}}));
    // LastFile names the merged file, while the one status message names the file that was opened.
    QCOMPARE(Settings::instance()->value(Settings::LastFile).toString(), merged);
    QCOMPARE(status.size(), 1);
    QCOMPARE(status.first().first().toString(), QStringLiteral("Файл открыт: ") + path);
}

void TestTextLogInteractive::lecroyWithoutUserAsksNothing()
{
    TestWorkDir dir;
    const QString path = dir.write(QStringLiteral("C1run.dat"), "0 1.5\n1 2.5\n");
    dir.write(QStringLiteral("C2run.dat"), "0 7\n1 8\n");
    FileOperations files;
    files.batchMode = true;
    DialogScript script;
    // In batch mode nothing is asked: both scripted answers stay pending, the file reads as CH1
    // alone, and no merged file is written.
    script.messageBox(QMessageBox::Cancel).accept();
    QVector<LogParam *> *list = files.open(path, 7);
    QCOMPARE(script.pending(), 2);
    QVERIFY(list);
    QCOMPARE(names(*list), QStringList{"CH1"});
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("ALL_run.dat"))));
}

void TestTextLogInteractive::lecroyQuestionOnlyForTheLecroyFormat()
{
    TestWorkDir dir;
    const QString path = dir.write(QStringLiteral("C1run.dat"), "0 1.5\n1 2.5\n");
    dir.write(QStringLiteral("C2run.dat"), "0 7\n1 8\n");
    FileOperations files;
    DialogScript script;
    script.accept().messageBox(QMessageBox::Ok);
    // Opened with 2 instead of 7, the same file brings no merge question. The queued OK stays
    // pending, and the file reads as one channel, CH1.
    QVector<LogParam *> *list = files.open(path, 2);
    QCOMPARE(script.pending(), 1);
    QVERIFY(list);
    QCOMPARE(names(*list), QStringList{"CH1"});
}

VORANTIX_TEST_MAIN(TestTextLogInteractive)
#include "tst_textlog_interactive.moc"
