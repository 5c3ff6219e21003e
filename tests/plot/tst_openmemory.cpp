// Opening a log through the main window against the memory the process can be given.
// Every parameter is drawn from a copy of its points held by its graph, twice its
// samples, so the plan of an open counts them and the open's working room besides:
// in a memory cgroup (a stand-in folder of a fixed room) whose room lies between what
// the samples take and what the open really takes, the log is refused with the plan's
// text and the loaded log stays, or it is opened and drawn within that room.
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

#include <memory>

class TestOpenMemory : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void openIsRefusedOrDrawnWithinItsRoom_data();
    void openIsRefusedOrDrawnWithinItsRoom();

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
    // Shown as the program shows it: the graphs are drawn for a plot of a real size.
    pw.w().resize(1600, 900);
    pw.w().show();
    QVERIFY(QTest::qWaitForWindowExposed(&pw.w()));
    // A small log first, through the same dialogs: what the first open of a window
    // sets up once (the file dialog, fonts, paint buffers) is not the wide log's.
    {
        DialogScript script;
        script.fileDialog(TestWorkDir::fixture(QStringLiteral("plot/data/ticks_seconds.csv"))).accept();
        pw.w().findChild<QAction *>(QStringLiteral("actionOpen"))->trigger();
        QCOMPARE(script.pending(), 0);
        QCOMPARE(pw.model()->rowCount(), 2);
    }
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
    QCOMPARE(pw.model()->rowCount(), parameters);
    QCOMPARE(pw.plot()->graphCount(), parameters);
    for (int i = 0; i < parameters; ++i)
        QCOMPARE(pw.plot()->graph(i)->data()->size(), rows);
    // What the open took at its peak, the read and the graphs and their first
    // drawing, is within the room it saw and within its plan. AddressSanitizer holds
    // what is freed for a while and adds its own books: the figure is its own there.
#if !defined(__SANITIZE_ADDRESS__)
    QVERIFY2(rise <= qMin(room, plan.plannedBytes()),
             qPrintable(QStringLiteral("%1 MB of %2 MB").arg(rise >> 20).arg(qMin(room, plan.plannedBytes()) >> 20)));
#else
    Q_UNUSED(rise);
#endif
}

VORANTIX_TEST_MAIN(TestOpenMemory)
#include "tst_openmemory.moc"
