// The file layer's life, its open dispatch, status and refusal texts,
// the list it deletes at the next open, batch mode, and the progress-and-cancel
// pattern. The dispatch to the text reader is checked through reads of small
// fixture logs (in batch mode, so without the options dialog, unless a case needs
// the interactive road); the dispatch to the binary reader through a small word file.
#include "data/logparam.h"
#include "data/settings.h"
#include "files/fileoperations.h"
#include "files/logfiledialog.h"

#include "dialogscript.h"
#include "paramfactory.h"
#include "testapp.h"
#include "testworkdir.h"

#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QWeakPointer>
#include <QtTest>

#include <memory>
#include <vector>

Q_DECLARE_METATYPE(std::vector<double>)

namespace {

// Box text for an unsupported suffix under the automatic entry. The refusal rows show it even for
// a file that does not exist.
const QString unsupportedText =
    QStringLiteral("Выбранный формат данных не поддерживается.\nПоддерживаемые форматы: bin, csv, dat");
// Box text for a filter index outside the nine entries.
const QString unknownText = QStringLiteral("Неизвестный формат");
// DialogScript records each box as "title|text", so expected entries join this title and a text
// with '|'.
const QString boxTitle = QStringLiteral("Ошибка открытия файла");

// Reads a fixture under files/data; callers copy it into the work directory under whatever name
// the case needs.
QByteArray fixtureBytes(const QString &name)
{
    return TestWorkDir::read(TestWorkDir::fixture(QStringLiteral("files/data/") + name));
}

// Clicks Cancel (the button, which emits canceled()) on the first visible progress
// dialog at the first pass of the event loop after it appears.
class ProgressCanceller : public QObject
{
public:
    // An interval of 0 makes the lambda run on each pass of the event loop. A visible dialog
    // without a button ends the pass, and the next pass tries again. The timer stops after the
    // first click, so clicks stays at 1 however long the read runs.
    ProgressCanceller()
    {
        timer.setInterval(0);
        connect(&timer, &QTimer::timeout, this, [this] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<QProgressDialog *>(w);
                if (dialog && dialog->isVisible()) {
                    if (auto *button = dialog->findChild<QPushButton *>()) {
                        button->click();
                        ++clicks;
                        timer.stop();
                    }
                    return;
                }
            }
        });
        timer.start();
    }
    QTimer timer;
    int clicks = 0;
};

// Sees whether a parameter still lives: its plot data is shared with nobody else.
QWeakPointer<QCPGraphDataContainer> watch(LogParam *p)
{
    return p->data().toWeakRef();
}

// A null list gives an empty result, and a null slot left by a taker shows as "<taken>".
QStringList names(const QVector<LogParam *> *list)
{
    QStringList result;
    if (list)
        for (const LogParam *p : *list)
            result.append(p ? p->name : QStringLiteral("<taken>"));
    return result;
}

} // namespace

class TestFileOperations : public QObject
{
    Q_OBJECT
private slots:
    // Each test gets a fresh work directory. The static progress delay is reset because some tests
    // change it and it outlives any FileOperations object.
    void init();
    void cleanup();

    void newObjectIsEmpty();
    void filterTextAndSuffixes();
    void refusals_data();
    void refusals();
    void refusalsInBatchModeShowNoBox_data();
    void refusalsInBatchModeShowNoBox();
    void refusalDeletesPreviousList();
    void clearDataDeletesOnlyWhatNobodyTook();
    void detectingIndicesReadAlike_data();
    void detectingIndicesReadAlike();
    void namedSeparatorIsUsed_data();
    void namedSeparatorIsUsed();
    void oscillogramFiltersGiveSeconds_data();
    void oscillogramFiltersGiveSeconds();
    void autoIndexDispatchesBySuffix();
    void autoIndexTakesSuffixInAnyCase_data();
    void autoIndexTakesSuffixInAnyCase();
    void statusCarriesPathAsPassed();
    void failedOpenAfterSuccessLeavesNoList();
    void readerErrorShownInBox();
    void lecroyDetectionOnlyForLecroyFormat();
    void lecroyMergeCancelledEndsWithoutBox();
    void lecroyMergeReadsMergedFile_data();
    void lecroyMergeReadsMergedFile();
    void lecroyMergeOfRowWithoutNumbersNamesFileAndLine();
    void optionsDialogCancelShowsNothing();
    void progressCancelEndsReadWithoutList();
    void binaryIndexReachesBinaryReader();
    void createProgressDialogPattern();
    void progressDelaySetting();

private:
    // Held by pointer so that init and cleanup can create and destroy a directory per test
    // function.
    std::unique_ptr<TestWorkDir> work;
};

void TestFileOperations::init()
{
    work = std::make_unique<TestWorkDir>();
    FileOperations::setProgressDelay(2000);
}

void TestFileOperations::cleanup()
{
    FileOperations::setProgressDelay(2000);
    work.reset();
}

void TestFileOperations::newObjectIsEmpty()
{
    QObject parent;
    // The parent owns ops and deletes it at the end of scope. That runs the destructor on the
    // lists assigned below.
    auto *ops = new FileOperations(&parent);
    QCOMPARE(ops->parent(), &parent);
    QVERIFY(!ops->params);
    QVERIFY(!ops->configEntries);
    QVERIFY(!ops->layoutEntries);
    QVERIFY(!ops->cancelRequested);
    QVERIFY(!ops->batchMode);
    QVERIFY(!ops->advDialog);
    QCOMPARE(ops->pointCounter, 0u);
    QCOMPARE(QString::fromLatin1(ops->metaObject()->className()), QStringLiteral("FileOperations"));
    // The status signal carries a text and a duration; opens in later tests report 5000.
    QVERIFY(ops->metaObject()->indexOfSignal("newStatus(QString,int)") >= 0);
    // The destructor releases a list and both entry lists (seen by the sanitizer run).
    ops->params = ParamFactory::makeHeapList({{1, 2}, {3}});
    ops->configEntries = new QVector<ConfigEntry *>;
    ops->layoutEntries = new QVector<ConfigEntry *>;
}

void TestFileOperations::filterTextAndSuffixes()
{
    QCOMPARE(logFileSuffixes, (QStringList{QStringLiteral("bin"), QStringLiteral("csv"), QStringLiteral("dat")}));
    QCOMPARE(logFileFilter,
             QStringLiteral("Авто : *.csv; *.bin; *.dat;;Формат логов ЖН48 (*.bin);;CSV Авто определение "
                            "разделителя (*.csv);;CSV - разделитель ';' (*.csv);;CSV - разделитель ',' "
                            "(*.csv);;CSV - разделитель ' ' (*.csv);;CSV - разделитель 'Tab' (*.csv);;Формат "
                            "осциллограм Lecroy (*.dat);;Формат осциллограм Tek (*.csv);;"));
    const QStringList entries = logFileFilter.split(QStringLiteral(";;"));
    QCOMPARE(entries.size(), 10); // nine entries and the empty text after the last ";;"
    QCOMPARE(entries.at(7), QStringLiteral("Формат осциллограм Lecroy (*.dat)"));
    QVERIFY(entries.last().isEmpty());

    // The dialog gets the nine entries with their patterns in parentheses behind them.
    const QStringList dialog = logFileDialogFilters();
    QCOMPARE(dialog.size(), 9);
    QCOMPARE(dialog.at(0), QStringLiteral("Авто : *.csv; *.bin; *.dat (*.csv *.bin *.dat)"));
    QCOMPARE(dialog.at(1), QStringLiteral("Формат логов ЖН48 (*.bin) (*.bin)"));
    // logFilterIndex maps both the raw entry and its dialog form to the same index. An empty text
    // maps to 9, the empty tail after the last ";;", and an unknown text maps to -1.
    for (int i = 0; i < 9; ++i) {
        QCOMPARE(logFilterIndex(entries.at(i)), i);
        QCOMPARE(logFilterIndex(dialog.at(i)), i);
    }
    QCOMPARE(logFilterIndex(QString()), 9);
    QCOMPARE(logFilterIndex(QStringLiteral("Все файлы (*)")), -1);
}

void TestFileOperations::refusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    // Index 0 picks the reader by suffix, and any suffix outside bin, csv and dat is refused.
    // Indexes -1, 9 and 100 lie outside the nine entries.
    QTest::newRow("0, txt") << "log.txt" << 0 << unsupportedText;
    QTest::newRow("0, no suffix") << "log" << 0 << unsupportedText;
    QTest::newRow("0, missing file with bad suffix") << "missing.xyz" << 0 << unsupportedText;
    QTest::newRow("-1") << "log.csv" << -1 << unknownText;
    QTest::newRow("9") << "log.csv" << 9 << unknownText;
    QTest::newRow("100") << "log.bin" << 100 << unknownText;
}

void TestFileOperations::refusals()
{
    QFETCH(QString, name);
    QFETCH(int, index);
    QFETCH(QString, text);
    // Rows named "missing…" leave the file absent, to show the suffix refusal needs no file.
    if (!name.startsWith(QLatin1String("missing")))
        work->write(name, fixtureBytes(QStringLiteral("open_semicolon.csv")));
    FileOperations ops;
    QSignalSpy status(&ops, &FileOperations::newStatus);
    DialogScript script;
    script.messageBox();
    // A refusal returns null, shows one box and emits no status. It also leaves LastFile unset and
    // creates no options dialog.
    QVERIFY(!ops.open(work->filePath(name), index));
    QCOMPARE(script.seenBoxes(), QStringList{boxTitle + QLatin1Char('|') + text});
    QCOMPARE(status.size(), 0);
    QVERIFY(!ops.params);
    QVERIFY(!ops.advDialog); // no reader was reached
    QCOMPARE(Settings::instance()->value(Settings::LastFile).toString(), QString());
}

void TestFileOperations::refusalsInBatchModeShowNoBox_data()
{
    // Same rows as refusals; only the expectation about the box differs.
    refusals_data();
}

void TestFileOperations::refusalsInBatchModeShowNoBox()
{
    QFETCH(QString, name);
    QFETCH(int, index);
    FileOperations ops;
    ops.batchMode = true;
    QSignalSpy status(&ops, &FileOperations::newStatus);
    DialogScript script;
    script.messageBox();
    QVERIFY(!ops.open(work->filePath(name), index));
    // The wait lets any queued box show before the check that none did.
    QTest::qWait(60);
    QVERIFY(script.seenBoxes().isEmpty());
    QCOMPARE(status.size(), 0);
}

void TestFileOperations::refusalDeletesPreviousList()
{
    FileOperations ops;
    ops.batchMode = true;
    // A previous list whose parameters must die when a refused open runs; index 9 is refused
    // before any read.
    ops.params = ParamFactory::makeHeapList({{1, 2, 3}, {4, 5}});
    const QWeakPointer<QCPGraphDataContainer> first = watch(ops.params->at(0));
    const QWeakPointer<QCPGraphDataContainer> second = watch(ops.params->at(1));
    QVERIFY(!first.isNull());
    QVERIFY(!ops.open(work->filePath(QStringLiteral("x.csv")), 9));
    QVERIFY(!ops.params);
    QVERIFY(first.isNull());
    QVERIFY(second.isNull());
}

void TestFileOperations::clearDataDeletesOnlyWhatNobodyTook()
{
    FileOperations ops;
    ops.params = ParamFactory::makeHeapList({{1}, {2}, {3}});
    // The table model took the second one and left a null in its place.
    std::unique_ptr<LogParam> taken(ops.params->at(1));
    (*ops.params)[1] = nullptr;
    const QWeakPointer<QCPGraphDataContainer> left = watch(ops.params->at(0));
    // clearData deletes each non-null parameter and the list and sets params to null; the null
    // slot is skipped, so the taken parameter survives.
    ops.clearData();
    QVERIFY(!ops.params);
    QVERIFY(left.isNull());
    QCOMPARE(taken->nSamples(), 1); // still alive
    ops.clearData();                // no list: nothing happens
    QVERIFY(!ops.params);
}

void TestFileOperations::detectingIndicesReadAlike_data()
{
    QTest::addColumn<int>("index");
    // Entry 2 is the CSV entry with delimiter detection and entry 8 the Tek entry; both must
    // detect ',' and ';' alike.
    for (int index : {2, 8})
        QTest::newRow(qPrintable(QStringLiteral("index %1").arg(index))) << index;
}

void TestFileOperations::detectingIndicesReadAlike()
{
    QFETCH(int, index);
    // The detecting entries find ',' and ';' themselves.
    const QString comma = work->write(QStringLiteral("comma.csv"), fixtureBytes(QStringLiteral("open_comma.csv")));
    const QString semi = work->write(QStringLiteral("semi.csv"), fixtureBytes(QStringLiteral("open_semicolon.csv")));
    FileOperations ops;
    ops.batchMode = true;
    QSignalSpy status(&ops, &FileOperations::newStatus);
    // open returns the same pointer it stores in params.
    QVector<LogParam *> *list = ops.open(comma, index);
    QVERIFY(list);
    QCOMPARE(list, ops.params);
    QCOMPARE(names(list), (QStringList{QStringLiteral("U1"), QStringLiteral("I2")}));
    QCOMPARE(list->at(1)->nSamples(), 3);
    QCOMPARE(list->at(1)->samples.back(), 6.0);
    QCOMPARE(status.size(), 1);
    QCOMPARE(status.at(0).at(0).toString(), QStringLiteral("Файл открыт: ") + comma);
    // Successful opens show their status for 5000, and the path is stored as LastFile.
    QCOMPARE(status.at(0).at(1).toInt(), 5000);
    QCOMPARE(Settings::instance()->value(Settings::LastFile).toString(), comma);

    // A second open on the same object replaces the list with the new file's parameters.
    list = ops.open(semi, index);
    QVERIFY(list);
    QCOMPARE(names(list), (QStringList{QStringLiteral("U1"), QStringLiteral("I2")}));
    QCOMPARE(list->at(0)->samples.back(), 5.0);
}

void TestFileOperations::autoIndexDispatchesBySuffix()
{
    const QString csv = work->write(QStringLiteral("log.csv"), fixtureBytes(QStringLiteral("open_comma.csv")));
    // CSV content under a .dat name still reads as text under index 0, so .dat goes to the text
    // reader.
    const QString dat = work->write(QStringLiteral("log.dat"), fixtureBytes(QStringLiteral("open_semicolon.csv")));
    FileOperations ops;
    ops.batchMode = true;
    QVERIFY(ops.open(csv, 0));
    QCOMPARE(names(ops.params), (QStringList{QStringLiteral("U1"), QStringLiteral("I2")}));
    QVERIFY(ops.open(dat, 0));
    QCOMPARE(names(ops.params), (QStringList{QStringLiteral("U1"), QStringLiteral("I2")}));
}

void TestFileOperations::autoIndexTakesSuffixInAnyCase_data()
{
    // The file dialog lists "TEK00000.CSV" under "*.csv"; the automatic entry opens it.
    QTest::addColumn<QString>("name");
    QTest::newRow("CSV") << "TEK00000.CSV";
    QTest::newRow("Csv") << "log.Csv";
    QTest::newRow("DAT") << "LOG.DAT";
    QTest::newRow("Bin") << "log.Bin";
}

void TestFileOperations::autoIndexTakesSuffixInAnyCase()
{
    QFETCH(QString, name);
    // Only the "log.Bin" row exercises the binary reader; the others use the comma fixture.
    const bool binary = name.endsWith(QStringLiteral("Bin"));
    if (binary) {
        // Binary reader settings: two parameters, no offset, TMS word order, signed values. The
        // eight bytes then give rows 1, 2 and 3, -1, so the second parameter holds 2 and -1.
        Settings::instance()->setValue(Settings::CountParametrs, 2);
        Settings::instance()->setValue(Settings::BytesOffset, 0);
        Settings::instance()->setValue(Settings::Processor, QStringLiteral("TMS"));
        Settings::instance()->setValue(Settings::Signed, true);
    }
    const QString path = work->write(name, binary ? QByteArray::fromHex("000100020003ffff")
                                                  : fixtureBytes(QStringLiteral("open_comma.csv")));
    FileOperations ops;
    ops.batchMode = true;
    QVERIFY(ops.open(path, 0));
    QCOMPARE(ops.params->size(), 2);
    if (binary)
        QCOMPARE(ops.params->at(1)->samples, (std::vector<double>{2, -1}));
    else
        QCOMPARE(names(ops.params), (QStringList{QStringLiteral("U1"), QStringLiteral("I2")}));
}

void TestFileOperations::namedSeparatorIsUsed_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<std::vector<double>>("first");
    // Decimal commas outnumber the ';' between cells: detection takes ',' and fails.
    QTest::newRow("';' with decimal commas")
        << 3 << QByteArray("t;U;I\n0,001;1,5;2,25\n0,002;3,5;4,25\n") << QStringList{"U", "I"}
        << std::vector<double>{1.5, 3.5};
    // Plain integers with ',' as delimiter, so no decimal commas compete.
    QTest::newRow("','") << 4 << QByteArray("t,U,I\n0,1,2\n1,3,4\n") << QStringList{"U", "I"}
                         << std::vector<double>{1, 3};
    // A blank-separated file whose header has a ';' in a name.
    QTest::newRow("' '") << 5 << QByteArray("t U;1 I\n0 1 2\n1 3 4\n") << QStringList{"U;1", "I"}
                         << std::vector<double>{1, 3};
    // The tab is named explicitly, so the decimal commas in the cells are read as decimal
    // separators.
    QTest::newRow("'Tab' with decimal commas")
        << 6 << QByteArray("t\tU\tI\n0,5\t1,5\t2,5\n1,5\t3,5\t4,5\n") << QStringList{"U", "I"}
        << std::vector<double>{1.5, 3.5};
}

void TestFileOperations::namedSeparatorIsUsed()
{
    QFETCH(int, index);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, names);
    QFETCH(std::vector<double>, first);
    const QString path = work->write(QStringLiteral("log.csv"), content);
    FileOperations ops;
    ops.batchMode = true;
    QVERIFY(ops.open(path, index));
    QCOMPARE(::names(ops.params), names);
    QCOMPARE(ops.params->at(0)->samples, first);
    QCOMPARE(ops.textDelimiter, '\0'); // set for one read only
}

void TestFileOperations::oscillogramFiltersGiveSeconds_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("keysInMsec");
    // The Tek (8) and LeCroy (7) entries and the automatic entry on .dat give keys in seconds
    // (keysInMsec 0). The CSV entries and the automatic entry on .csv give milliseconds (1).
    QTest::newRow("Tek") << "tek.csv" << 8 << 0;
    QTest::newRow("LeCroy") << "scope.dat" << 7 << 0;
    QTest::newRow("automatic, .dat") << "scope.dat" << 0 << 0;
    QTest::newRow("automatic, .csv") << "log.csv" << 0 << 1;
    QTest::newRow("detected delimiter") << "log.csv" << 2 << 1;
    QTest::newRow("named delimiter") << "log.csv" << 3 << 1;
}

void TestFileOperations::oscillogramFiltersGiveSeconds()
{
    QFETCH(QString, name);
    QFETCH(int, index);
    QFETCH(int, keysInMsec);
    // The same fixture is written under each name, so only the index and the suffix vary between
    // rows.
    const QString path = work->write(name, fixtureBytes(QStringLiteral("open_semicolon.csv")));
    FileOperations ops;
    ops.batchMode = true;
    QVERIFY(ops.open(path, index));
    for (const LogParam *p : qAsConst(*ops.params)) {
        QCOMPARE(p->keysInMsec, keysInMsec);
        // The time values themselves are taken as they stand.
        QCOMPARE(p->keyOffset, 0.0);
        // Offset and step are the same for every row, so the filter changes only the key unit.
        QCOMPARE(p->keyStep, 10.0);
    }
    // Like textDelimiter, the seconds flag is cleared once the read ends.
    QVERIFY(!ops.textKeysInSeconds);
}

void TestFileOperations::statusCarriesPathAsPassed()
{
    work->write(QStringLiteral("sub/log.csv"), fixtureBytes(QStringLiteral("open_comma.csv")));
    FileOperations ops;
    ops.batchMode = true;
    QSignalSpy status(&ops, &FileOperations::newStatus);
    // A path that is neither clean nor absolute: the status repeats it as passed, with no
    // normalising.
    const QString relative = QStringLiteral("sub/../sub//log.csv");
    QVERIFY(ops.open(relative, 2));
    QCOMPARE(status.size(), 1);
    QCOMPARE(status.at(0).at(0).toString(), QStringLiteral("Файл открыт: sub/../sub//log.csv"));
}

void TestFileOperations::failedOpenAfterSuccessLeavesNoList()
{
    const QString path = work->write(QStringLiteral("log.csv"), fixtureBytes(QStringLiteral("open_comma.csv")));
    FileOperations ops;
    ops.batchMode = true;
    QVERIFY(ops.open(path, 2));
    const QWeakPointer<QCPGraphDataContainer> first = watch(ops.params->at(0));
    QSignalSpy status(&ops, &FileOperations::newStatus);
    // A failed read after a successful one deletes the earlier list too and emits no status.
    QVERIFY(!ops.open(work->filePath(QStringLiteral("missing.csv")), 2));
    QVERIFY(!ops.params);
    QVERIFY(first.isNull());
    QCOMPARE(status.size(), 0);
}

void TestFileOperations::readerErrorShownInBox()
{
    // A missing file under a text index: the reader's own error text in the box.
    FileOperations ops;
    QSignalSpy status(&ops, &FileOperations::newStatus);
    DialogScript script;
    // Without batch mode the options dialog comes first; the script accepts it and then answers
    // the error box.
    script.accept().messageBox(); // the options dialog, then the error box
    QVERIFY(!ops.open(work->filePath(QStringLiteral("missing.csv")), 2));
    QCOMPARE(script.seenBoxes().size(), 1);
    QVERIFY(script.seenBoxes().first().startsWith(boxTitle + QLatin1Char('|')));
    // The text is neither refusal text, so it comes from the reader.
    QVERIFY(script.seenBoxes().first() != boxTitle + QLatin1Char('|') + unknownText);
    QVERIFY(script.seenBoxes().first() != boxTitle + QLatin1Char('|') + unsupportedText);
    QCOMPARE(status.size(), 0);
}

void TestFileOperations::lecroyDetectionOnlyForLecroyFormat()
{
    const QString c1 = work->write(QStringLiteral("scope/C1run.dat"), fixtureBytes(QStringLiteral("lecroy_C1run.dat")));
    work->write(QStringLiteral("scope/C2run.dat"), fixtureBytes(QStringLiteral("lecroy_C2run.dat")));
    // Two channel files lie in the directory, C1run and C2run, and the question reports both.
    const QString question = QStringLiteral("Успех|Найдено всего 2 файлов с дополнительными каналами.\n Объединить файлы в один?");
    // Index 7 and the automatic index on a .dat both ask; Cancel reads only the chosen channel and
    // still reports success.
    for (int index : {7, 0}) {
        FileOperations ops;
        QSignalSpy status(&ops, &FileOperations::newStatus);
        DialogScript script;
        script.accept().messageBox(QMessageBox::Cancel); // options dialog; the question: Cancel
        QVERIFY2(ops.open(c1, index), qPrintable(QString::number(index)));
        QCOMPARE(script.seenBoxes(), QStringList{question});
        QCOMPARE(ops.params->size(), 1); // the chosen channel alone
        QCOMPARE(status.size(), 1);
        QCOMPARE(status.at(0).at(0).toString(), QStringLiteral("Файл открыт: ") + c1);
    }
    // The same file under index 2 gets no question.
    FileOperations ops;
    DialogScript script;
    script.accept().messageBox(QMessageBox::Cancel);
    // Under the detecting CSV entry the same file is read alone and no merged file is written.
    QVERIFY(ops.open(c1, 2));
    QVERIFY(script.seenBoxes().isEmpty());
    QCOMPARE(ops.params->size(), 1);
    QVERIFY(!QFile::exists(work->filePath(QStringLiteral("scope/ALL_run.dat"))));
}

void TestFileOperations::lecroyMergeCancelledEndsWithoutBox()
{
    const QString c1 = work->write(QStringLiteral("scope/C1run.dat"), fixtureBytes(QStringLiteral("lecroy_C1run.dat")));
    work->write(QStringLiteral("scope/C2run.dat"), fixtureBytes(QStringLiteral("lecroy_C2run.dat")));
    FileOperations ops;
    // A previous list that must be gone after the cancelled merge.
    ops.params = ParamFactory::makeHeapList({{1}});
    QSignalSpy status(&ops, &FileOperations::newStatus);
    DialogScript script;
    // Options dialog accepted, question answered OK, and a further box answer queued that the
    // cancelled merge never uses.
    script.accept().messageBox(QMessageBox::Ok).messageBox();
    // A Cancel pending when the merge runs (the merge polls the flag before each row).
    ops.cancelRequested = true;
    QVERIFY(!ops.open(c1, 7));
    QTest::qWait(60);
    QCOMPARE(script.seenBoxes().size(), 1); // the question only: no success box, no error box
    QVERIFY(script.seenBoxes().first().startsWith(QStringLiteral("Успех|Найдено всего 2")));
    QCOMPARE(status.size(), 0);
    QVERIFY(!ops.params);
    // The cancelled open clears the flag again, so the next open starts uncancelled.
    QVERIFY(!ops.cancelRequested);
    QVERIFY(!QFile::exists(work->filePath(QStringLiteral("scope/ALL_run.dat"))));
}

// Tab-form channels whose second row has no value: the open ends with a box that
// names the file and the line; no merged file is left and nothing is read.
void TestFileOperations::lecroyMergeOfRowWithoutNumbersNamesFileAndLine()
{
    // The second row of C1 is "1\t", a time without a value.
    const QString c1 = work->write(QStringLiteral("scope/C1run.dat"), "0\t1.5\r\n1\t\r\n");
    work->write(QStringLiteral("scope/C2run.dat"), "0\t7\r\n1\t8\r\n");
    FileOperations ops;
    QSignalSpy status(&ops, &FileOperations::newStatus);
    DialogScript script;
    script.accept().messageBox(QMessageBox::Ok).messageBox();
    QVERIFY(!ops.open(c1, 7));
    QCOMPARE(script.seenBoxes().size(), 2);
    // The error box gives code 251 and shows the path with native separators, unlike the status
    // and success texts.
    QCOMPARE(script.seenBoxes().at(1),
             QStringLiteral("Ошибка открытия файла|Произошла ошибка при объединении файлов. Код ошибки: 251\n"
                            "В строке 2 файла \"%1\" нет двух чисел (времени и значения).")
                 .arg(QDir::toNativeSeparators(c1)));
    QCOMPARE(status.size(), 0);
    QVERIFY(!ops.params);
    QVERIFY(!QFile::exists(work->filePath(QStringLiteral("scope/ALL_run.dat"))));
}

void TestFileOperations::lecroyMergeReadsMergedFile_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<QByteArray>("merged");
    QTest::addColumn<QVector<double>>("values");
    QTest::addColumn<double>("keyOffset");
    QTest::addColumn<double>("keyStep");
    // The merged file gets the header TIME;C1;C2 and one ';'-separated row per time with CRLF
    // ends. values lists C1's samples, then C2's. Times 0 and 1 give offset 0 and step 1.
    QTest::newRow("blank form") << fixtureBytes(QStringLiteral("lecroy_C1run.dat"))
                                << fixtureBytes(QStringLiteral("lecroy_C2run.dat"))
                                << QByteArray("TIME;C1;C2\r\n0;1.5;7\r\n1;2.5;8\r\n") << QVector<double>{1.5, 2.5, 7, 8}
                                << 0.0 << 1.0;
    // Decimal commas are copied as they are, and the merged file read with them.
    const QByteArray decimalCommas("TIME;C1;C2\r\n1,5E-6;0,25;7,1\r\n2,5E-6;0,5;7,2\r\n");
    // First time 1.5E-6 gives the offset; 2.5E-6 minus 1.5E-6 gives the step of 1e-6.
    QTest::newRow("blank form, decimal commas")
        << QByteArray("1,5E-6 0,25\r\n2,5E-6 0,5\r\n") << QByteArray("1,5E-6 7,1\r\n2,5E-6 7,2\r\n") << decimalCommas
        << QVector<double>{0.25, 0.5, 7.1, 7.2} << 1.5e-6 << 1e-6;
    QTest::newRow("tab form, decimal commas")
        << QByteArray("1,5E-6\t0,25\r\n2,5E-6\t0,5\r\n") << QByteArray("1,5E-6\t7,1\r\n2,5E-6\t7,2\r\n")
        << decimalCommas << QVector<double>{0.25, 0.5, 7.1, 7.2} << 1.5e-6 << 1e-6;
    // CR line ends, as each channel file alone is read.
    QTest::newRow("CR line ends") << QByteArray("0 1\r1 2\r2 3\r3 4\r4 5\r") << QByteArray("0 6\r1 7\r2 8\r3 9\r4 10\r")
                                  << QByteArray("TIME;C1;C2\r\n0;1;6\r\n1;2;7\r\n2;3;8\r\n3;4;9\r\n4;5;10\r\n")
                                  << QVector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10} << 0.0 << 1.0;
}

// The open merges the channels on OK and reads the merged file in their place.
void TestFileOperations::lecroyMergeReadsMergedFile()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(QVector<double>, values);
    const QString c1 = work->write(QStringLiteral("scope/C1run.dat"), first);
    work->write(QStringLiteral("scope/C2run.dat"), second);
    // Expected merged path, built with '/' as QDir::filePath builds it, matching the success box.
    const QString merged = QDir(work->path()).filePath(QStringLiteral("scope/ALL_run.dat"));
    FileOperations ops;
    QSignalSpy status(&ops, &FileOperations::newStatus);
    DialogScript script;
    script.accept().messageBox(QMessageBox::Ok).messageBox();
    QVERIFY(ops.open(c1, 7));
    QCOMPARE(script.seenBoxes().size(), 2);
    QCOMPARE(script.seenBoxes().at(1), QStringLiteral("Успех|Файл %1 успешно создан.").arg(merged));
    QTEST(TestWorkDir::read(merged), "merged");
    QCOMPARE(names(ops.params), (QStringList{QStringLiteral("C1"), QStringLiteral("C2")}));
    QVector<double> read;
    // Concatenating the samples lets one comparison cover both channels in order.
    for (const LogParam *p : *ops.params)
        read += QVector<double>(p->samples.begin(), p->samples.end());
    QCOMPARE(read, values);
    QTEST(ops.params->first()->keyOffset, "keyOffset");
    QTEST(ops.params->first()->keyStep, "keyStep");
    // The status names the path as passed, not the merged file.
    QCOMPARE(status.size(), 1);
    QCOMPARE(status.at(0).at(0).toString(), QStringLiteral("Файл открыт: ") + c1);
}

void TestFileOperations::optionsDialogCancelShowsNothing()
{
    const QString path = work->write(QStringLiteral("log.csv"), fixtureBytes(QStringLiteral("open_comma.csv")));
    FileOperations ops;
    ops.params = ParamFactory::makeHeapList({{1}});
    const QWeakPointer<QCPGraphDataContainer> old = watch(ops.params->at(0));
    QSignalSpy status(&ops, &FileOperations::newStatus);
    DialogScript script;
    // Rejecting the options dialog ends the open with no box, no status and no list. The previous
    // list is deleted as well, and the queued box answer is left pending.
    script.reject().messageBox();
    QVERIFY(!ops.open(path, 2));
    QTest::qWait(60);
    QCOMPARE(script.pending(), 1); // the box answer was never needed
    QVERIFY(script.seenBoxes().isEmpty());
    QCOMPARE(status.size(), 0);
    QVERIFY(!ops.params);
    QVERIFY(old.isNull());
}

void TestFileOperations::progressCancelEndsReadWithoutList()
{
    // 200000 rows keep the read running long enough for the progress dialog to appear and be
    // cancelled.
    QByteArray big = "time;U1;I2\n";
    for (int i = 0; i < 200000; ++i)
        big += QByteArray::number(i) + ';' + QByteArray::number(i % 97) + ';' + QByteArray::number(i % 13) + '\n';
    const QString path = work->write(QStringLiteral("big.csv"), big);
    // Delay 0 shows the progress dialog at once; cleanup restores the 2000 default.
    FileOperations::setProgressDelay(0);
    FileOperations ops;
    QSignalSpy status(&ops, &FileOperations::newStatus);
    DialogScript script;
    script.accept(); // the options dialog as it stands: a permanent log
    ProgressCanceller canceller;
    QVERIFY(!ops.open(path, 2));
    QCOMPARE(canceller.clicks, 1);
    QCOMPARE(script.pending(), 0);
    QVERIFY(script.seenBoxes().isEmpty()); // no box
    QCOMPARE(status.size(), 0);            // no status
    QVERIFY(!ops.params);                  // no list
    QVERIFY(!ops.cancelRequested);         // the loop cleared the flag
    // A cancelled open does not record LastFile.
    QCOMPARE(Settings::instance()->value(Settings::LastFile).toString(), QString());
}

void TestFileOperations::binaryIndexReachesBinaryReader()
{
    // Two rows of two big-endian ("TMS") signed words: 1, 2 / 3, -1.
    const QString bin = work->write(QStringLiteral("log.bin"), QByteArray::fromHex("000100020003ffff"));
    Settings::instance()->setValue(Settings::CountParametrs, 2);
    Settings::instance()->setValue(Settings::BytesOffset, 0);
    Settings::instance()->setValue(Settings::Processor, QStringLiteral("TMS"));
    Settings::instance()->setValue(Settings::Signed, true);
    // Index 1 is the binary entry and index 0 reaches the same reader through the .bin suffix.
    for (int index : {1, 0}) {
        FileOperations ops;
        ops.batchMode = true;
        QSignalSpy status(&ops, &FileOperations::newStatus);
        QVector<LogParam *> *list = ops.open(bin, index);
        QVERIFY(list);
        QCOMPARE(list->size(), 2);
        QCOMPARE(list->at(0)->samples, (std::vector<double>{1, 3}));
        QCOMPARE(list->at(1)->samples, (std::vector<double>{2, -1}));
        QCOMPARE(status.size(), 1);
        QCOMPARE(status.at(0).at(0).toString(), QStringLiteral("Файл открыт: ") + bin);
    }
}

void TestFileOperations::createProgressDialogPattern()
{
    FileOperations::setProgressDelay(1234);
    FileOperations ops;
    // The dialog has no parent, so the caller owns it; unique_ptr deletes it at scope end.
    std::unique_ptr<QProgressDialog> dialog(ops.createProgressDialog(QStringLiteral("Чтение файла \"a.csv\"...")));
    QVERIFY(dialog);
    QVERIFY(!dialog->parent());
    QCOMPARE(dialog->labelText(), QStringLiteral("Чтение файла \"a.csv\"..."));
    QCOMPARE(dialog->minimum(), 0);
    QCOMPARE(dialog->maximum(), 100);
    QCOMPARE(dialog->windowModality(), Qt::WindowModal);
    // The minimum duration comes from the static progress delay set just above.
    QCOMPARE(dialog->minimumDuration(), 1234);
    auto *button = dialog->findChild<QPushButton *>();
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("Отмена"));
    QVERIFY(!ops.cancelRequested);
    // Both the canceled signal and a click on the button set cancelRequested. The dialog never
    // clears it, so the test resets it by hand between checks.
    emit dialog->canceled();
    QVERIFY(ops.cancelRequested);
    ops.cancelRequested = false;
    button->click();
    QVERIFY(ops.cancelRequested);
    // One connection per dialog: it goes with the dialog.
    ops.cancelRequested = false;
    dialog.reset();
    // Batch mode: no dialog at all.
    ops.batchMode = true;
    // In batch mode createProgressDialog returns null, so callers must handle a missing dialog.
    QVERIFY(!ops.createProgressDialog(QStringLiteral("x")));
}

void TestFileOperations::progressDelaySetting()
{
    // 2000 is the value init set before this test.
    QCOMPARE(FileOperations::progressDelay(), 2000);
    FileOperations::setProgressDelay(0);
    QCOMPARE(FileOperations::progressDelay(), 0);
}

VORANTIX_TEST_MAIN(TestFileOperations)

#include "tst_fileoperations.moc"
