// Opening a log through the main window against the memory the process can be given.
// Every parameter is drawn from a copy of its points held by its graph, twice its
// samples, so the plan of an open counts them and the open's working room besides:
// in a memory cgroup (a stand-in folder of a fixed room) whose room lies between what
// the samples take and what the open really takes, the log is refused with the plan's
// text and the loaded log stays, or it is opened and drawn within that room.
// A log opened again is planned against what the shown log gives back, a small log
// in a small room and a wide log with what each parameter costs in the window, and a
// parameter longer than one graph can hold is refused before it is read.
#include "dialogscript.h"
#include "fakecgroup.h"
#include "plotwindow.h"
#include "residentmemory.h"
#include "testapp.h"

#include "files/openbindialog.h"
#include "files/samplebudget.h"
#include "platform/machinememory.h"

#include <QAction>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

class TestOpenMemory : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void openIsRefusedOrDrawnWithinItsRoom_data();
    void openIsRefusedOrDrawnWithinItsRoom();
    void openAgainCountsWhatTheShownLogGivesBack_data();
    void openAgainCountsWhatTheShownLogGivesBack();
    void smallAndWideLogsArePlannedAsTheyOpen_data();
    void smallAndWideLogsArePlannedAsTheyOpen();
    void parameterLongerThanAGraphIsRefusedUnread();

private:
    std::unique_ptr<QTemporaryDir> logs;
};

namespace {

constexpr int parameters = 3;
constexpr int rows = 1000000;
constexpr qint64 samplesBytes = qint64(parameters) * rows * 8;

// Answers the binary log's options dialog with the parameters of a row.
bool answerBinaryOptions(QWidget *w)
{
    auto *dialog = qobject_cast<OpenBinDialog *>(w);
    if (!dialog)
        return false;
    dialog->findChild<QSpinBox *>(QStringLiteral("spinCountParams"))->setValue(parameters);
    dialog->accept();
    return true;
}

// Opens a log through the window's Open action; true when its dialogs went as told.
// `box`: a message box is expected (its "title|text" lands in `seen`). A box that
// comes unasked is answered too, so that the test fails instead of waiting on it.
bool openThroughWindow(PlotWindow &pw, const QString &path, bool box, QStringList *seen = nullptr)
{
    DialogScript script;
    script.fileDialog(path);
    if (path.endsWith(QLatin1String(".bin")))
        script.add(&answerBinaryOptions);
    else
        script.accept();
    script.messageBox();
    pw.w().findChild<QAction *>(QStringLiteral("actionOpen"))->trigger();
    pw.plot()->replot();
    if (seen)
        *seen = script.seenBoxes();
    if (!box && !script.seenBoxes().isEmpty())
        qWarning("%s", qPrintable(script.seenBoxes().join(QLatin1Char('\n'))));
    return script.pending() == (box ? 0 : 1);
}

// A window shown as the program shows it (the graphs are drawn for a plot of a
// real size) with a small log opened first through the same dialogs: what the first
// open of a window sets up once (the file dialog, fonts, paint buffers) is not the
// measured log's.
bool showWithSmallLog(PlotWindow &pw)
{
    pw.w().resize(1600, 900);
    pw.w().show();
    if (!QTest::qWaitForWindowExposed(&pw.w()))
        return false;
    return openThroughWindow(pw, TestWorkDir::fixture(QStringLiteral("plot/data/ticks_seconds.csv")), false)
           && pw.model()->rowCount() == 2;
}

QString megabytes(qint64 bytes, bool needed)
{
    const double units = static_cast<double>(bytes) / (1 << 20);
    return QString::number(needed ? std::ceil(units) : std::floor(units), 'f', 0);
}

// The opened log is shown: a table row and a graph of every row's point for each
// parameter, and what the open took at its peak (the read, the graphs and their
// first drawing) is within `bound`. AddressSanitizer holds what is freed for a while
// and adds its own books: the figure is its own there.
void checkDrawnWithin(PlotWindow &pw, int parameterCount, int rowCount, qint64 rise, qint64 bound)
{
    QCOMPARE(pw.model()->rowCount(), parameterCount);
    QCOMPARE(pw.plot()->graphCount(), parameterCount);
    for (int i = 0; i < parameterCount; ++i)
        QCOMPARE(pw.plot()->graph(i)->data()->size(), rowCount);
#if !defined(__SANITIZE_ADDRESS__)
    QVERIFY2(rise <= bound, qPrintable(QStringLiteral("%1 MB of %2 MB").arg(rise >> 20).arg(bound >> 20)));
#else
    Q_UNUSED(rise);
    Q_UNUSED(bound);
#endif
}

} // namespace

void TestOpenMemory::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("vorantix.*.debug=false"));
    logs = std::make_unique<QTemporaryDir>();
    QVERIFY(logs->isValid());
    // "Time;A;B;C" over a million rows, and the same samples as a binary log of
    // three words a row.
    QByteArray text("Time;A;B;C\n");
    text.reserve(20 * rows);
    QByteArray words;
    words.reserve(2 * parameters * rows);
    for (int i = 0; i < rows; ++i) {
        text += QByteArray::number(i) + ";0,25;" + QByteArray::number(i % 7) + ";0\n";
        for (const int value : {0, i % 7, 0}) {
            words += static_cast<char>(value >> 8);
            words += static_cast<char>(value & 0xff);
        }
    }
    for (const auto &file : {qMakePair(QStringLiteral("wide.csv"), &text), qMakePair(QStringLiteral("wide.bin"), &words)}) {
        QFile out(logs->filePath(file.first));
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(*file.second), qint64(file.second->size()));
    }
    // Three rows of two parameters, and 30,000 parameters over ten rows (each of them
    // costs the window more than its samples and points).
    QFile small(logs->filePath(QStringLiteral("small.csv")));
    QVERIFY(small.open(QIODevice::WriteOnly));
    small.write("Time;A;B\n0;1;2\n1;2;3\n2;3;4\n");
    small.close();
    QByteArray wide("Time");
    for (int i = 1; i <= 30000; ++i)
        wide += ";P" + QByteArray::number(i);
    wide += '\n';
    for (int row = 0; row < 10; ++row) {
        wide += QByteArray::number(row);
        for (int i = 0; i < 30000; ++i)
            wide += row % 2 ? ";1,5" : ";0";
        wide += '\n';
    }
    QFile wideFile(logs->filePath(QStringLiteral("many.csv")));
    QVERIFY(wideFile.open(QIODevice::WriteOnly));
    QCOMPARE(wideFile.write(wide), qint64(wide.size()));
}

// The rooms: the samples alone (what the plan once counted), the samples with the
// graphs' points but no working room, the plan's own figure, and four times it.
void TestOpenMemory::openIsRefusedOrDrawnWithinItsRoom_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<qint64>("room");
    QTest::addColumn<bool>("opens");
    const qint64 plan = SampleBudget(parameters, rows, SampleBudget::Use::Drawn).plannedBytes();
    for (const QString &file : {QStringLiteral("wide.csv"), QStringLiteral("wide.bin")}) {
        QTest::addRow("%s, room of the samples", qPrintable(file)) << file << samplesBytes + (qint64(1) << 20) << false;
        QTest::addRow("%s, room of the samples and points", qPrintable(file))
            << file << 3 * samplesBytes + (qint64(1) << 20) << false;
        QTest::addRow("%s, room of the plan", qPrintable(file)) << file << plan << true;
        QTest::addRow("%s, ample room", qPrintable(file)) << file << 4 * plan << true;
    }
}

void TestOpenMemory::openIsRefusedOrDrawnWithinItsRoom()
{
    QFETCH(QString, file);
    QFETCH(qint64, room);
    QFETCH(bool, opens);
    const QString path = logs->filePath(file);
    PlotWindow pw;
    QVERIFY(showWithSmallLog(pw));
    const FakeCgroup group;
    group.limitTo(room);
    if (usableMemoryBytes() != room)
        QSKIP("the machine has less memory than the room");
    const SampleBudget plan(parameters, rows, SampleBudget::Use::Drawn);

    DialogScript script;
    script.fileDialog(path);
    if (file.endsWith(QLatin1String(".bin")))
        script.add(&answerBinaryOptions);
    else
        script.accept();
    if (!opens)
        script.messageBox();
    QVERIFY(ResidentMemory::resetPeak());
    const qint64 before = ResidentMemory::now();
    pw.w().findChild<QAction *>(QStringLiteral("actionOpen"))->trigger();
    pw.plot()->replot();
    const qint64 rise = ResidentMemory::peak() - before;
    QCOMPARE(script.pending(), 0);

    if (!opens) {
        QCOMPARE(script.seenBoxes(), QStringList{QStringLiteral("Ошибка открытия файла|") + plan.refusal()});
        QCOMPARE(pw.model()->rowCount(), 2);
        QCOMPARE(pw.plot()->graphCount(), 2);
        QCOMPARE(pw.param(1)->name, QStringLiteral("Beta"));
        QCOMPARE(pw.param(1)->samples, (std::vector<double>{5, 6, 7, 8}));
        return;
    }
    QVERIFY(script.seenBoxes().isEmpty());
    // Within the room it saw and within its plan.
    checkDrawnWithin(pw, parameters, rows, rise, qMin(room, plan.plannedBytes()));
}

// A log opened again, or another of its size, while the first is shown: the read
// takes its samples beside the shown log, whose points and window rows come back
// before the new graphs are made. In a room that holds the shown log and the new
// one's samples, but not the shown log and the new one's plan, the open goes ahead
// within the room it saw; where the room left cannot take even the new samples it is
// refused, and "доступно" tells the room now and what the shown log gives back for
// the graphs.
void TestOpenMemory::openAgainCountsWhatTheShownLogGivesBack_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("opens");
    QTest::newRow("text log again") << QStringLiteral("wide.csv") << QStringLiteral("wide.csv") << true;
    QTest::newRow("binary log again") << QStringLiteral("wide.bin") << QStringLiteral("wide.bin") << true;
    QTest::newRow("binary after text") << QStringLiteral("wide.csv") << QStringLiteral("wide.bin") << true;
    QTest::newRow("text log without room for its samples")
        << QStringLiteral("wide.csv") << QStringLiteral("wide.csv") << false;
    QTest::newRow("binary log without room for its samples")
        << QStringLiteral("wide.bin") << QStringLiteral("wide.bin") << false;
}

void TestOpenMemory::openAgainCountsWhatTheShownLogGivesBack()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, opens);
    PlotWindow pw;
    QVERIFY(showWithSmallLog(pw));
    const SampleBudget plan(parameters, rows, SampleBudget::Use::Drawn);
    // What the graphs and window rows of the second log take after its read.
    const qint64 afterRead =
        parameters * (rows * SampleBudget::graphPointBytes() + SampleBudget::windowParameterBytes());
    // The room of the plan and of the samples read beside the shown log.
    const qint64 room = plan.plannedBytes() + samplesBytes + (qint64(8) << 20);
    const FakeCgroup group;
    group.limitTo(room);
    if (usableMemoryBytes() != room)
        QSKIP("the machine has less memory than the room");
    const qint64 idle = ResidentMemory::now();
    QVERIFY(openThroughWindow(pw, logs->filePath(first), false));
    QCOMPARE(pw.plot()->graphCount(), parameters);
    // The group counts what the shown log holds; the room left is what the open sees.
#if !defined(__SANITIZE_ADDRESS__)
    const qint64 held = qMax<qint64>(0, ResidentMemory::now() - idle);
#else
    // AddressSanitizer holds freed memory back and adds its own books: the shown
    // log's samples and points stand for what it holds.
    Q_UNUSED(idle);
    const qint64 held = 3 * samplesBytes;
#endif
    const qint64 used = opens ? held : room - (samplesBytes + (qint64(1) << 20));
    group.limitTo(room, used);
    const qint64 left = room - used;
    QCOMPARE(usableMemoryBytes(), left);

    QVERIFY(ResidentMemory::resetPeak());
    const qint64 before = ResidentMemory::now();
    QStringList boxes;
    QVERIFY(openThroughWindow(pw, logs->filePath(second), !opens, &boxes));
    const qint64 rise = ResidentMemory::peak() - before;
    if (!opens) {
        QCOMPARE(boxes, QStringList{QStringLiteral("Ошибка открытия файла|Недостаточно памяти для чтения файла: "
                                                   "параметров %1, строк %2 — нужно около %3 МБ, а доступно %4 МБ")
                                        .arg(parameters)
                                        .arg(rows)
                                        .arg(megabytes(plan.plannedBytes(), true), megabytes(left + afterRead, false))});
        QCOMPARE(pw.plot()->graphCount(), parameters);
        QCOMPARE(pw.param(0)->nSamples(), rows);
        return;
    }
    QVERIFY(boxes.isEmpty());
    // The room left did not hold the plan: what the shown log gave back did.
    QVERIFY2(left < plan.plannedBytes(), qPrintable(QStringLiteral("%1 MB left").arg(left >> 20)));
    checkDrawnWithin(pw, parameters, rows, rise, left);
}

// A log of three rows opens in a room of 40 MiB: its open takes next to nothing.
// A log of 30,000 parameters over ten rows is planned with what each parameter
// costs in the window (its table row, graph, legend item and tracer): in the room of
// its plan it opens and is drawn within it, a little less and it is refused.
void TestOpenMemory::smallAndWideLogsArePlannedAsTheyOpen_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("parameterCount");
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<qint64>("room");
    QTest::addColumn<bool>("opens");
    QTest::newRow("three rows in 40 MiB") << QStringLiteral("small.csv") << 2 << 3 << (qint64(40) << 20) << true;
    const qint64 widePlan = SampleBudget(30000, 10, SampleBudget::Use::Drawn).plannedBytes();
    QTest::newRow("30,000 parameters in the room of their plan")
        << QStringLiteral("many.csv") << 30000 << 10 << widePlan << true;
    QTest::newRow("30,000 parameters in less")
        << QStringLiteral("many.csv") << 30000 << 10 << widePlan - (qint64(1) << 20) << false;
}

void TestOpenMemory::smallAndWideLogsArePlannedAsTheyOpen()
{
    QFETCH(QString, file);
    QFETCH(int, parameterCount);
    QFETCH(int, rowCount);
    QFETCH(qint64, room);
    QFETCH(bool, opens);
#if defined(__SANITIZE_ADDRESS__)
    // The window takes minutes over 30,000 graphs there, and the bound on what the
    // open took is not checked (see below).
    if (opens && parameterCount > 1000)
        QSKIP("the wide open is measured in the normal build");
#endif
    PlotWindow pw;
    QVERIFY(showWithSmallLog(pw));
    const FakeCgroup group;
    group.limitTo(room);
    if (usableMemoryBytes() != room)
        QSKIP("the machine has less memory than the room");
    const SampleBudget plan(parameterCount, rowCount, SampleBudget::Use::Drawn);
    QVERIFY(ResidentMemory::resetPeak());
    const qint64 before = ResidentMemory::now();
    QStringList boxes;
    QVERIFY(openThroughWindow(pw, logs->filePath(file), !opens, &boxes));
    const qint64 rise = ResidentMemory::peak() - before;
    if (!opens) {
        QCOMPARE(boxes, QStringList{QStringLiteral("Ошибка открытия файла|") + plan.refusal()});
        QCOMPARE(pw.model()->rowCount(), 2);
        return;
    }
    QVERIFY(boxes.isEmpty());
    checkDrawnWithin(pw, parameterCount, rowCount, rise, qMin(room, plan.plannedBytes()));
}

// One parameter of more words than a graph holds points (its points are one Qt
// container of at most 2 GiB): refused before the file is read, whatever the room,
// and the shown log stays. The file is sparse: it takes no disk.
void TestOpenMemory::parameterLongerThanAGraphIsRefusedUnread()
{
    const qint64 words = SampleBudget::graphPointLimit() + 1;
    QCOMPARE(words, qint64(134217727));
    const QString path = logs->filePath(QStringLiteral("long.bin"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(2 * words));
    }
    PlotWindow pw;
    QVERIFY(showWithSmallLog(pw));
    // A room the old plan (3 GiB) would not pass either: its refusal told of memory.
    const FakeCgroup group;
    group.limitTo(qint64(1) << 30);
    DialogScript script;
    script.fileDialog(path);
    script.add([](QWidget *w) {
        auto *dialog = qobject_cast<OpenBinDialog *>(w);
        if (!dialog)
            return false;
        dialog->findChild<QSpinBox *>(QStringLiteral("spinCountParams"))->setValue(1);
        dialog->accept();
        return true;
    });
    script.messageBox();
    QVERIFY(ResidentMemory::resetPeak());
    const qint64 before = ResidentMemory::now();
    pw.w().findChild<QAction *>(QStringLiteral("actionOpen"))->trigger();
    QCOMPARE(script.pending(), 0);
    QCOMPARE(script.seenBoxes(),
             QStringList{QStringLiteral("Ошибка открытия файла|Файл слишком велик для показа: строк 134217727, а график "
                                        "параметра вмещает не больше 134217726 точек")});
    QCOMPARE(pw.model()->rowCount(), 2);
    QCOMPARE(pw.param(1)->name, QStringLiteral("Beta"));
    // Nothing of its 256 MiB was read or reserved.
#if !defined(__SANITIZE_ADDRESS__)
    QVERIFY2(ResidentMemory::peak() - before < (qint64(32) << 20),
             qPrintable(QString::number((ResidentMemory::peak() - before) >> 20)));
#else
    Q_UNUSED(before);
#endif
}

VORANTIX_TEST_MAIN(TestOpenMemory)
#include "tst_openmemory.moc"
