/*
 * Qt Test cases for exporting logged parameters to a pair of semicolon-separated files: a raw file
 * of values and a "_calc" file whose cells are formulas. Each case builds parameters, queues
 * answers in a DialogScript for the modal windows FileOperations::save opens, then checks the
 * written bytes, the newStatus signals and the LastFile setting. Write faults are injected through
 * the FileOperations::outputFile factory, and cancels through CancelOnShow. Several cases read the
 * files back with readText to check the round trip. Process-wide state (the locale source, the
 * progress delay, graphColourIndex and Settings) is set per case and reset in init, in cleanup or
 * right after the save.
 */
#include "data/logparam.h"
#include "data/settings.h"
#include "files/csvwriter.h"
#include "files/fileoperations.h"
#include "files/savefiledialog.h"
#include "platform/codepage.h"
#include "platform/decimalseparator.h"

#include "cancelonshow.h"
#include "dialogscript.h"
#include "fulldiskfile.h"
#include "readonlyfolderfile.h"
#include "ownedlist.h"
#include "paramfactory.h"
#include "testapp.h"
#include "testworkdir.h"

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Picks a locale whose decimal separator is the one asked for, so number formatting can be driven
// from test data.
QLocale localeWithSeparator(const QString &separator)
{
    // Only "," selects the Russian locale, which uses a decimal comma; any other text, such as
    // ".", falls back to the C locale with a full stop.
    return separator == QLatin1String(",") ? QLocale(QLocale::Russian, QLocale::Russia) : QLocale::c();
}

// Answers the save dialog: which files, and optionally other paths; records the
// proposed paths.
DialogScript::Answer answerSaveDialog(bool raw, bool calc, QStringList *proposed = nullptr,
                                      const QString &rawPath = QString(), const QString &calcPath = QString())
{
    // The lambda captures everything by value, including the proposed pointer, so that QStringList
    // must outlive the DialogScript that runs it. It returns false for any widget that is not a
    // SaveFileDialog and true once it has accepted one.
    return [=](QWidget *w) {
        auto *dialog = qobject_cast<SaveFileDialog *>(w);
        if (!dialog)
            return false;
        auto *leBase = dialog->findChild<QLineEdit *>(QStringLiteral("leBase"));
        auto *leCalc = dialog->findChild<QLineEdit *>(QStringLiteral("leCalc"));
        // The proposed names are read before any override is typed, so they record the dialog's
        // own suggestions.
        if (proposed)
            *proposed = QStringList{leBase->text(), leCalc->text()};
        dialog->findChild<QCheckBox *>(QStringLiteral("cbBase"))->setChecked(raw);
        dialog->findChild<QCheckBox *>(QStringLiteral("cbCalc"))->setChecked(calc);
        // An empty override keeps the name the dialog proposed.
        if (!rawPath.isEmpty())
            leBase->setText(rawPath);
        if (!calcPath.isEmpty())
            leCalc->setText(calcPath);
        dialog->accept();
        return true;
    };
}

// Splits a written file into lines without decoding it, so each line can be compared byte for byte
// with code-page text.
QList<QByteArray> lines(const QString &path)
{
    QByteArray bytes = TestWorkDir::read(path);
    // Only one trailing newline is dropped. A file ending "3;4\n" gives three lines, not four with
    // an empty last one, and no '\r' is stripped, so a CRLF ending would fail the comparisons.
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    return bytes.split('\n');
}

// U and I of the example: two points, keys 0 and 0.5.
QVector<LogParam *> example()
{
    // The third argument is the key step: with a step of 0.5, the second row gets time 0.5, as the
    // expected "1;0,5;3;4" shows.
    QVector<LogParam *> list{ParamFactory::make(QStringLiteral("U"), {1.5, 3}, 0.5),
                             ParamFactory::make(QStringLiteral("I"), {2, 4}, 0.5)};
    list[0]->iqEnabled = true;
    list[0]->iq = 3;
    list[0]->multiplier = 0.5;
    return list;
}

} // namespace

class TestCsvExport : public QObject
{
    Q_OBJECT
private slots:
    // Resets the shared graphColourIndex before each case, so every case starts from the same
    // value.
    void init() { graphColourIndex = 0; }
    // An empty source undoes any locale override a case installed, so later cases do not inherit a
    // decimal comma.
    void cleanup() { setSystemLocaleSource({}); }

    void writesTheExampleFiles();
    void onlyCalcFile();
    void proposedNames_data();
    void proposedNames();
    void numberTexts_data();
    void numberTexts();
    void cancelKeepsTheTarget_data();
    void cancelKeepsTheTarget();
    void earlierPressDoesNotCancel();
    void emptyListWarns();
    void failedWriteIsReported_data();
    void failedWriteIsReported();
    void existingFinalNameAsks_data();
    void existingFinalNameAsks();
    void choosersReplaceOnlyWithAnAnswer();
    void readsBackThroughTheTextReader();
    void namesTheHeaderCannotHoldAreRefused_data();
    void namesTheHeaderCannotHoldAreRefused();
};

// Writes both files under a comma locale and checks every line, both status messages and the
// stored last file.
void TestCsvExport::writesTheExampleFiles()
{
    TestWorkDir dir;
    setSystemLocaleSource([] { return localeWithSeparator(QStringLiteral(",")); });
    OwnedList<LogParam> list = example();
    FileOperations files;
    QSignalSpy status(&files, &FileOperations::newStatus);
    DialogScript script;
    script.add(answerSaveDialog(true, true));
    // The path passed to save is only the proposal. The scripted dialog accepts it with both files
    // ticked, so out.csv and out_calc.csv are both written.
    files.save(dir.filePath("out.csv"), list);

    const QList<QByteArray> raw = lines(dir.filePath("out.csv"));
    QCOMPARE(raw.size(), 3);
    // The header is compared in the program's 8-bit encoding, not UTF-8. Columns are point number,
    // time, then one column per parameter.
    QCOMPARE(raw[0], CodePage::encode(QStringLiteral("№ точки;Время, мсек;U;I")));
    QCOMPARE(raw[0].at(0), '\xB9'); // the program's 8-bit code page
    // Values use the locale's comma: 1.5 becomes "1,5", and the row starts with point 0 at time 0.
    QCOMPARE(raw[1], QByteArray("0;0;1,5;2"));
    QCOMPARE(raw[2], QByteArray("1;0,5;3;4"));
    const QList<QByteArray> calc = lines(dir.filePath("out_calc.csv"));
    QCOMPARE(calc.size(), 3);
    QCOMPARE(calc[0], raw[0]);
    // Each formula is "= value / iq-base^iq * multiplier". The multiplier keeps a full stop even
    // under the comma locale, while the value uses the comma.
    QCOMPARE(calc[1], QByteArray("0;0;= 1,5 / 2^3 * 0.5;= 2 / 1^0 * 1"));
    QCOMPARE(calc[2], QByteArray("1;0,5;= 3 / 2^3 * 0.5;= 4 / 1^0 * 1"));
    // The last row ends in a bare '\n', so the file ends with exactly one line end.
    QVERIFY(TestWorkDir::read(dir.filePath("out.csv")).endsWith("3;4\n"));

    QCOMPARE(status.size(), 2);
    QCOMPARE(status[0][0].toString(), QStringLiteral("Файл сохранен: ") + dir.filePath("out.csv"));
    QCOMPARE(status[1][0].toString(), QStringLiteral("Файл сохранен: ") + dir.filePath("out_calc.csv"));
    // The second argument of newStatus is checked as 5000, here on the last message.
    QCOMPARE(status[1][1].toInt(), 5000);
    // LastFile ends up as the calc file, the second one written.
    QCOMPARE(Settings::instance()->value(Settings::LastFile).toString(), dir.filePath("out_calc.csv"));
}

// With only the calc box ticked, the raw file is not created, and LastFile points to the calc
// file.
void TestCsvExport::onlyCalcFile()
{
    TestWorkDir dir;
    OwnedList<LogParam> list = example();
    FileOperations files;
    DialogScript script;
    script.add(answerSaveDialog(false, true));
    files.save(dir.filePath("only.csv"), list);
    QVERIFY(!QFile::exists(dir.filePath("only.csv")));
    QVERIFY(QFile::exists(dir.filePath("only_calc.csv")));
    QCOMPARE(Settings::instance()->value(Settings::LastFile).toString(), dir.filePath("only_calc.csv"));
}

void TestCsvExport::proposedNames_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("calc");
    // Only the last suffix counts: "run.1.csv" is kept, and "_calc" goes before ".csv". A name
    // with no suffix gets ".csv", and a dot in a folder name is not taken as a suffix.
    QTest::newRow("last suffix only") << "D:/logs/run.1.csv" << "D:/logs/run.1.csv" << "D:/logs/run.1_calc.csv";
    QTest::newRow("no suffix") << "D:/logs/run" << "D:/logs/run.csv" << "D:/logs/run_calc.csv";
    QTest::newRow("dot in the folder only") << "D:/lo.gs/run" << "D:/lo.gs/run.csv" << "D:/lo.gs/run_calc.csv";
}

void TestCsvExport::proposedNames()
{
    QFETCH(QString, path);
    QFETCH(QString, raw);
    QFETCH(QString, calc);
    TestWorkDir dir;
    OwnedList<LogParam> list = example();
    FileOperations files;
    QStringList proposed;
    QString title;
    DialogScript script;
    // Records the proposed names and the title, then rejects the dialog, so nothing is written.
    script.add([&](QWidget *w) {
        auto *dialog = qobject_cast<SaveFileDialog *>(w);
        if (!dialog)
            return false;
        proposed = QStringList{dialog->findChild<QLineEdit *>(QStringLiteral("leBase"))->text(),
                               dialog->findChild<QLineEdit *>(QStringLiteral("leCalc"))->text()};
        title = dialog->windowTitle();
        dialog->reject();
        return true;
    });
    files.save(path, list);
    QCOMPARE(proposed, (QStringList{raw, calc}));
    QCOMPARE(title, QStringLiteral("Выбор формата сохранения данных"));
    // A rejected dialog leaves LastFile empty.
    QCOMPARE(Settings::instance()->value(Settings::LastFile).toString(), QString());
}

void TestCsvExport::numberTexts_data()
{
    QTest::addColumn<QString>("separator");
    QTest::addColumn<double>("value");
    QTest::addColumn<QByteArray>("cell");
    // Expected cells show the format: ten significant digits, exponent form for very small or very
    // large values, negative zero as "0", and a tie at the last digit rounding away from zero
    // (-1234567.8125 to ...,813).
    QTest::newRow("small number, comma") << "," << 0.00001 << QByteArray("1e-05");
    QTest::newRow("small fraction, comma") << "," << 0.000025 << QByteArray("2,5e-05");
    QTest::newRow("half, comma") << "," << 0.5 << QByteArray("0,5");
    QTest::newRow("half, full stop") << "." << 0.5 << QByteArray("0.5");
    QTest::newRow("ten digits") << "," << 3.14159265358979 << QByteArray("3,141592654");
    QTest::newRow("large") << "," << 1e21 << QByteArray("1e+21");
    QTest::newRow("negative zero") << "," << -0.0 << QByteArray("0");
    QTest::newRow("halfway rounds away") << "," << -1234567.8125 << QByteArray("-1234567,813");
}

void TestCsvExport::numberTexts()
{
    QFETCH(QString, separator);
    QFETCH(double, value);
    QFETCH(QByteArray, cell);
    TestWorkDir dir;
    // The lambda captures separator by value because the source is called after this case's locals
    // are gone, until cleanup clears it.
    setSystemLocaleSource([separator] { return localeWithSeparator(separator); });
    OwnedList<LogParam> list{ParamFactory::make(QStringLiteral("V"), {value})};
    FileOperations files;
    DialogScript script;
    script.add(answerSaveDialog(true, true));
    files.save(dir.filePath("n.csv"), list);
    QCOMPARE(lines(dir.filePath("n.csv")).value(1), QByteArray("0;0;") + cell);
    // The calc cell embeds the same number text, with the default iq 0 and multiplier 1.
    QCOMPARE(lines(dir.filePath("n_calc.csv")).value(1), QByteArray("0;0;= ") + cell + " / 1^0 * 1");
}

void TestCsvExport::cancelKeepsTheTarget_data()
{
    QTest::addColumn<bool>("calcCancelled");
    QTest::addColumn<bool>("existing");
    QTest::newRow("raw file over old files") << false << true;
    QTest::newRow("calc file over old files") << true << true;
    QTest::newRow("raw file, none before") << false << false;
    QTest::newRow("calc file, none before") << true << false;
}

// Cancel in a file's progress dialog leaves that file as it was (the old one byte
// for byte, or none), keeps no temporary file, stores and announces nothing of it
// but the cancel; the other file is written whole.
void TestCsvExport::cancelKeepsTheTarget()
{
    QFETCH(bool, calcCancelled);
    QFETCH(bool, existing);
    TestWorkDir dir;
    // 20000 rows make each file's write loop long enough for its progress dialog to appear and be
    // cancelled while rows are still left.
    QVector<double> samples(20000);
    for (int i = 0; i < samples.size(); ++i)
        samples[i] = i;
    OwnedList<LogParam> list{ParamFactory::make(QStringLiteral("A"), samples)};
    const QString raw = dir.filePath("c.csv");
    const QString calc = dir.filePath("c_calc.csv");
    // Old contents in the same formats as real output, so a partial write over them could not pass
    // as the original bytes.
    const QByteArray oldRaw("0;0;1\n");
    const QByteArray oldCalc("0;0;= 1 / 1^0 * 1\n");
    if (existing) {
        dir.write("c.csv", oldRaw);
        dir.write("c_calc.csv", oldCalc);
    }
    // A sentinel value shows whether the cancelled file was stored as the last file.
    Settings::instance()->setValue(Settings::LastFile, QStringLiteral("before"));
    FileOperations files;
    QSignalSpy status(&files, &FileOperations::newStatus);
    // A delay of 0 makes the progress dialog show at once. It is restored right after save, before
    // any check, because a failing QCOMPARE returns early and would leave 0 for later cases.
    FileOperations::setProgressDelay(0);
    DialogScript script;
    script.add(answerSaveDialog(true, true));
    if (existing)
        script.messageBox(QMessageBox::Yes); // replacing c_calc.csv
    const QString cancelled = calcCancelled ? calc : raw;
    const QString written = calcCancelled ? raw : calc;
    // CancelOnShow presses cancel in the progress dialog whose text names the chosen file's path
    // followed by a closing quote.
    CancelOnShow cancel(cancelled + QLatin1Char('"'));
    files.save(raw, list);
    FileOperations::setProgressDelay(2000);
    QVERIFY(cancel.cancelled);
    // The cancel flag is cleared again once the save ends, so the next save does not start
    // cancelled.
    QVERIFY(!files.cancelRequested);

    if (existing)
        QCOMPARE(TestWorkDir::read(cancelled), calcCancelled ? oldCalc : oldRaw);
    else
        QVERIFY(!QFile::exists(cancelled));
    // The file that was not cancelled holds a header plus one line per sample, 20001 lines.
    QCOMPARE(lines(written).size(), samples.size() + 1);
    QStringList present{QStringLiteral("c.csv"), QStringLiteral("c_calc.csv")};
    if (!existing)
        present.removeOne(QFileInfo(cancelled).fileName());
    // Listing hidden files too shows that no temporary file is left next to the targets.
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("c*")}, QDir::Files | QDir::Hidden), present);
    QStringList announced;
    for (const QList<QVariant> &s : status)
        announced << s.at(0).toString();
    const QString savedText = QStringLiteral("Файл сохранен: ") + written;
    const QString cancelText = QStringLiteral("Сохранение отменено: ") + cancelled;
    // The raw file is handled first, so the message order depends on which file was cancelled.
    QCOMPARE(announced, calcCancelled ? (QStringList{savedText, cancelText}) : (QStringList{cancelText, savedText}));
    QCOMPARE(status.last().at(1).toInt(), 5000);
    // LastFile is the written file and not the "before" sentinel, even when the cancelled file was
    // the calc one.
    QCOMPARE(Settings::instance()->value(Settings::LastFile).toString(), written);
}

// A press that reached the cancel flag after an earlier loop had ended (on its last
// row) does not cancel the next save.
void TestCsvExport::earlierPressDoesNotCancel()
{
    TestWorkDir dir;
    OwnedList<LogParam> list = example();
    FileOperations files;
    // A stale flag set before save starts stands for the late press. Both files must still be
    // written whole, with two status messages.
    files.cancelRequested = true;
    QSignalSpy status(&files, &FileOperations::newStatus);
    DialogScript script;
    script.add(answerSaveDialog(true, true));
    files.save(dir.filePath("late.csv"), list);
    QCOMPARE(lines(dir.filePath("late.csv")).size(), 3);
    QCOMPARE(lines(dir.filePath("late_calc.csv")).size(), 3);
    QCOMPARE(status.size(), 2);
    QCOMPARE(status[0][0].toString(), QStringLiteral("Файл сохранен: ") + dir.filePath("late.csv"));
}

void TestCsvExport::emptyListWarns()
{
    TestWorkDir dir;
    FileOperations files;
    DialogScript script;
    // One box is queued, and no save dialog: with no data, the save must stop at the warning.
    script.messageBox();
    files.save(dir.filePath("e.csv"), {});
    QCOMPARE(script.seenBoxes(),
             QStringList{QStringLiteral("Ошибка экпортирования|Отсутствуют данные для экспорта")});
    // Nothing at all is created in the working folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
}

void TestCsvExport::failedWriteIsReported_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("reason");
    // The first column selects the fault, the second is the reason the error box must show.
    QTest::newRow("folder missing") << "missing" << "файл или папка не найдены";
    QTest::newRow("read-only folder") << "read-only" << "папка доступна только для чтения";
    QTest::newRow("disk full at once") << "full 0" << "нет места на диске";
    QTest::newRow("disk full part-way") << "full 40" << "нет места на диске";
}

// Each file that cannot be written gets its box naming it and the reason, and the
// other file is still attempted; the old files stay as they were byte for byte,
// and nothing is announced or stored.
void TestCsvExport::failedWriteIsReported()
{
    QFETCH(QString, how);
    QFETCH(QString, reason);
    TestWorkDir dir;
    OwnedList<LogParam> list = example();
    const QString raw = dir.write("f.csv", "old raw\n");
    const QString calc = dir.write("f_calc.csv", "old calc\n");
    QString rawTarget = raw;
    QString calcTarget = calc;
    FileOperations files;
    // "missing" points both targets into a folder that does not exist. The other faults keep the
    // real paths and swap the file factory.
    if (how == QLatin1String("missing")) {
        rawTarget = dir.filePath("missing/f.csv");
        calcTarget = dir.filePath("missing/f_calc.csv");
    } else if (how == QLatin1String("read-only")) {
        files.outputFile = [](const QString &path) { return std::make_unique<ReadOnlyFolderFile>(path); };
    } else {
        // "full 40" gives mid(5) = "40", so FullDiskFile gets 40 bytes of room. "full 0" gives
        // none.
        const qint64 room = how.mid(5).toLongLong();
        files.outputFile = [room](const QString &path) { return std::make_unique<FullDiskFile>(path, room); };
    }
    Settings::instance()->setValue(Settings::LastFile, QStringLiteral("before"));
    QSignalSpy status(&files, &FileOperations::newStatus);
    DialogScript script;
    // The overrides are typed into the dialog itself, so the save dialog's own overwrite check
    // sees only what was typed.
    script.add(answerSaveDialog(true, true, nullptr, rawTarget, calcTarget));
    // Three Yes answers cover at most one replace question and the two error boxes.
    for (int i = 0; i < 3; ++i)
        script.messageBox(QMessageBox::Yes);
    files.save(raw, list);

    QStringList expected;
    // The save dialog confirmed f.csv only: replacing f_calc.csv is asked first.
    if (calcTarget == calc)
        expected << QStringLiteral("Сохранение файла|Файл %1 уже существует.\nЗаменить его?").arg(calc);
    // One error box per file, raw first, each naming its own target: a failed raw file does not
    // stop the calc file.
    for (const QString &target : {rawTarget, calcTarget})
        expected << QStringLiteral("Ошибка экспорта|Не удалось сохранить файл %1: %2").arg(target, reason);
    QCOMPARE(script.seenBoxes(), expected);
    QCOMPARE(TestWorkDir::read(raw), QByteArray("old raw\n"));
    QCOMPARE(TestWorkDir::read(calc), QByteArray("old calc\n"));
    QCOMPARE(status.size(), 0);
    QCOMPARE(Settings::instance()->value(Settings::LastFile).toString(), QStringLiteral("before"));
    // No temporary file is left behind.
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("f*")}, QDir::Files | QDir::Hidden),
             (QStringList{QStringLiteral("f.csv"), QStringLiteral("f_calc.csv")}));
}

void TestCsvExport::existingFinalNameAsks_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<QStringList>("written");
    const QStringList both{QStringLiteral("x.csv"), QStringLiteral("x_calc.csv")};
    // Typed "x" gains ".csv" only after the dialog, so the existing x_calc.csv is asked about. No
    // then writes neither file.
    QTest::newRow("suffix added, No writes nothing") << "x" << QStringList{"x_calc.csv"} << false
                                                     << QStringList{"x_calc.csv"} << QStringList();
    // With both files present, both final names differ from the typed one, so both are asked
    // about.
    QTest::newRow("suffix added, Yes replaces") << "x" << both << true << both << both;
    // x.csv was typed and so confirmed by the dialog, and x_calc.csv does not exist, so no
    // question is asked.
    QTest::newRow("confirmed name is not asked again") << "x.csv" << QStringList{"x.csv"} << true
                                                       << QStringList() << both;
    // A suffix in capitals counts as the suffix: nothing is added, and "_calc" goes before ".CSV".
    QTest::newRow("typed suffix in capitals is kept") << "x.CSV" << QStringList() << true << QStringList()
                                                      << QStringList{"x.CSV", "x_calc.CSV"};
}

// The suffix is added after the save dialog, whose overwrite question asked about
// the typed name: an existing file under another final name is asked about, and
// No leaves every file as it was.
void TestCsvExport::existingFinalNameAsks()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, existing);
    QFETCH(bool, yes);
    QFETCH(QStringList, asked);
    QFETCH(QStringList, written);
    TestWorkDir dir;
    for (const QString &name : existing)
        dir.write(name, "old\n");
    OwnedList<LogParam> list = example();
    FileOperations files;
    DialogScript script;
    script.add(answerSaveDialog(true, true));
    // Two answers cover the most questions any row expects.
    for (int i = 0; i < 2; ++i)
        script.messageBox(yes ? QMessageBox::Yes : QMessageBox::No);
    files.save(dir.filePath(typed), list);

    QStringList questions;
    for (const QString &name : asked)
        questions << QStringLiteral("Сохранение файла|Файл %1 уже существует.\nЗаменить его?").arg(dir.filePath(name));
    QCOMPARE(script.seenBoxes(), questions);
    // Every file is either newly written or one of the old ones; duplicates are merged and the
    // list sorted to match the by-name listing.
    QStringList present = written + existing;
    present.removeDuplicates();
    present.sort();
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("x*")}, QDir::Files, QDir::Name), present);
    // A file keeps "old\n" exactly when it was not written.
    for (const QString &name : present)
        QCOMPARE(TestWorkDir::read(dir.filePath(name)) == "old\n", !written.contains(name));
}

void TestCsvExport::choosersReplaceOnlyWithAnAnswer()
{
    TestWorkDir dir;
    const QString existing = dir.write("old.csv", "x\n");
    // The dialog is built from "run" alone, so its proposals are run.csv and run_calc.csv.
    SaveFileDialog dialog(dir.filePath("run"));
    QStringList captions;
    // Builds an answer for the file chooser: an empty path rejects it, any other path is selected
    // and accepted.
    auto choose = [&](const QString &path) {
        return [&, path](QWidget *w) {
            auto *chooser = qobject_cast<QFileDialog *>(w);
            if (!chooser)
                return false;
            captions.append(chooser->windowTitle());
            if (path.isEmpty()) {
                chooser->reject();
            } else {
                chooser->selectFile(path);
                // The name edit is filled too, since the accepted file name is taken from the
                // chooser's typed text.
                chooser->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(path);
                static_cast<QDialog *>(chooser)->accept();
            }
            return true;
        };
    };
    DialogScript answers;
    // The first chooser, for the raw file, gets an existing file; the second, for the calc file,
    // is cancelled.
    answers.add(choose(existing)).add(choose(QString()));
    dialog.findChild<QPushButton *>(QStringLiteral("btnBase"))->click();
    dialog.findChild<QPushButton *>(QStringLiteral("btnCalc"))->click();
    // Zero pending answers shows that both buttons opened a chooser.
    QCOMPARE(answers.pending(), 0);
    QCOMPARE(captions, (QStringList{QStringLiteral("Выберите файл"), QStringLiteral("Выберите файл")}));
    QCOMPARE(dialog.basePath(), existing);
    // The cancelled chooser leaves the proposed calc path unchanged.
    QCOMPARE(dialog.calcPath(), dir.filePath("run_calc.csv"));
    dialog.findChild<QCheckBox *>(QStringLiteral("cbCalc"))->setChecked(false);
    // An unticked file has no path.
    QCOMPARE(dialog.calcPath(), QString());
    // A picked file is meant to be replaced; once its name is edited, it is not.
    QCOMPARE(dialog.pickedPaths(), QStringList{existing});
    dialog.findChild<QLineEdit *>(QStringLiteral("leBase"))->setText(existing + QStringLiteral(".csv"));
    QCOMPARE(dialog.pickedPaths(), QStringList());
}

void TestCsvExport::readsBackThroughTheTextReader()
{
    TestWorkDir dir;
    setSystemLocaleSource([] { return localeWithSeparator(QStringLiteral(",")); });
    // Arguments after the samples are key step 0.5 and key offset 10. Values include a negative, a
    // tiny and a large fraction, and integers at 16-bit limits.
    OwnedList<LogParam> list{ParamFactory::make(QStringLiteral("U"), {1.5, -3, 0.00001, 12345.678}, 0.5, 10),
                             ParamFactory::make(QStringLiteral("I"), {2, 4, -32768, 65535}, 0.5, 10),
                             ParamFactory::make(QStringLiteral("T"), {0.25, 0.5, 0.75, 1}, 0.5, 10)};
    list[0]->iqEnabled = true;
    list[0]->iq = 3;
    list[0]->multiplier = 0.5;
    // T gets an iq and a multiplier with iqEnabled left off, so the calc file must carry them even
    // when they are disabled.
    list[2]->iq = 2;
    list[2]->multiplier = 1.25e-3;
    FileOperations files;
    DialogScript script;
    script.add(answerSaveDialog(true, true));
    files.save(dir.filePath("rt.csv"), list);

    for (const QString &name : {QStringLiteral("rt.csv"), QStringLiteral("rt_calc.csv")}) {
        FileOperations reader;
        // batchMode is set on every reader in this file, and each read passes the "auto" format.
        reader.batchMode = true;
        QFile file(dir.filePath(name));
        const QString error = reader.readText(file, QStringLiteral("auto"));
        QCOMPARE(error, QString());
        QVERIFY(reader.params);
        QCOMPARE(reader.params->size(), list.size());
        const bool calc = name.contains(QLatin1String("_calc"));
        for (int i = 0; i < list.size(); ++i) {
            const LogParam *back = reader.params->at(i);
            QCOMPARE(back->name, list[i]->name);
            QCOMPARE(back->samples, list[i]->samples);
            QCOMPARE(back->keyOffset, 10.0);
            QCOMPARE(back->keyStep, 0.5);
            // Only the calc file holds the iq settings. The raw file is checked for names, samples
            // and key layout alone.
            if (calc) {
                QCOMPARE(back->iqEnabled, list[i]->iqEnabled);
                QCOMPARE(back->iq, list[i]->iq);
                QCOMPARE(back->multiplier, list[i]->multiplier);
            }
        }
    }
}

void TestCsvExport::namesTheHeaderCannotHoldAreRefused_data()
{
    // Each row puts a test name on the first parameter; an empty shown value means the save must
    // succeed.
    QTest::addColumn<QString>("name");  // the second column's name in the tab-separated log
    QTest::addColumn<QString>("shown"); // as the box shows it; empty when the save goes ahead
    QTest::newRow("semicolon") << QStringLiteral("U;V") << QStringLiteral("U;V");
    QTest::newRow("carriage return") << QStringLiteral("U\rV") << QStringLiteral("U\u21B5V");
    QTest::newRow("line feed") << QStringLiteral("U\nV") << QStringLiteral("U\u21B5V");
    QTest::newRow("blank and comma save") << QStringLiteral("U V, W") << QString();
}

// The header holds the names between ';' and the program's reader splits it at
// every ';': a name holding one, or a line end, would read back as other
// parameters with shifted columns. The save is refused before anything is asked or
// written, with a box naming the parameter and its row; the old files stay byte
// for byte, nothing is stored or announced. Any other name saves and reads back.
void TestCsvExport::namesTheHeaderCannotHoldAreRefused()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    TestWorkDir dir;
    // The first name comes from the log itself, as a tab-separated log gives it.
    const QString log = dir.write("tabs.log", "Time\tU;V\tW\n0\t1\t2\n1\t3\t4\n2\t5\t6\n");
    FileOperations reader;
    reader.batchMode = true;
    QFile logFile(log);
    QCOMPARE(reader.readText(logFile, QStringLiteral("auto")), QString());
    QVERIFY(reader.params);
    QCOMPARE(reader.params->size(), 2);
    QCOMPARE(reader.params->at(0)->name, QStringLiteral("U;V"));
    QCOMPARE(reader.params->at(1)->name, QStringLiteral("W"));
    QVector<LogParam *> &params = *reader.params;
    params[0]->name = name;

    const QString raw = dir.filePath("out.csv");
    const QString calc = dir.filePath("out_calc.csv");
    const QByteArray oldRaw("old raw\n");
    const QByteArray oldCalc("old calc\n");
    dir.write("out.csv", oldRaw);
    dir.write("out_calc.csv", oldCalc);
    Settings::instance()->setValue(Settings::LastFile, QStringLiteral("before"));
    FileOperations files;
    QSignalSpy status(&files, &FileOperations::newStatus);
    // One answer for whatever comes, so that a format dialog or a question shows
    // up in the verdict instead of stalling the script.
    bool formatAsked = false;
    QStringList boxes;
    DialogScript script;
    // Four identical answers: each clicks Yes in any message box, or accepts a save dialog with
    // both files, so an unexpected window is recorded instead of blocking.
    for (int i = 0; i < 4; ++i) {
        script.add([&](QWidget *w) {
            if (auto *box = qobject_cast<QMessageBox *>(w)) {
                boxes << box->windowTitle() + QLatin1Char('|') + box->text();
                QAbstractButton *yes = box->button(QMessageBox::Yes);
                if (yes)
                    yes->click();
                else
                    box->accept();
                return true;
            }
            if (!qobject_cast<SaveFileDialog *>(w))
                return false;
            formatAsked = true;
            return answerSaveDialog(true, true)(w);
        });
    }
    // The reader's own list is saved, so the parameters come from readText and not from
    // ParamFactory.
    files.save(raw, params);

    if (!shown.isEmpty()) {
        // A refused name stops save before the save dialog opens, so formatAsked must stay false.
        QVERIFY(!formatAsked);
        // The box names the raw path and the parameter. A carriage return or line feed is shown as
        // the U+21B5 character, and the message says "строка 1 таблицы" for this parameter.
        QCOMPARE(boxes,
                 QStringList{QStringLiteral("Ошибка экспорта|Не удалось сохранить файл %1: название параметра \"%2\" "
                                            "(строка 1 таблицы) содержит \";\" или перевод строки, а в файле данных "
                                            "они разделяют поля и строки")
                                 .arg(raw, shown)});
        QCOMPARE(TestWorkDir::read(raw), oldRaw);
        QCOMPARE(TestWorkDir::read(calc), oldCalc);
        QCOMPARE(status.size(), 0);
        QCOMPARE(Settings::instance()->value(Settings::LastFile).toString(), QStringLiteral("before"));
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("out*")}, QDir::Files | QDir::Hidden),
                 (QStringList{QStringLiteral("out.csv"), QStringLiteral("out_calc.csv")}));
        return;
    }
    QVERIFY(formatAsked);
    // A blank and a comma are written into the header unchanged, between the fixed first two
    // columns and ";W".
    QCOMPARE(lines(raw).value(0), CodePage::encode(QStringLiteral("№ точки;Время, мсек;") + name + QLatin1String(";W")));
    QCOMPARE(status.size(), 2);
    QCOMPARE(Settings::instance()->value(Settings::LastFile).toString(), calc);
    // Both files must read back as the same two parameters with the same samples.
    for (const QString &path : {raw, calc}) {
        FileOperations back;
        back.batchMode = true;
        QFile file(path);
        QCOMPARE(back.readText(file, QStringLiteral("auto")), QString());
        QVERIFY(back.params);
        QCOMPARE(back.params->size(), 2);
        QCOMPARE(back.params->at(0)->name, name);
        QCOMPARE(back.params->at(1)->name, QStringLiteral("W"));
        QCOMPARE(back.params->at(0)->samples, params[0]->samples);
        QCOMPARE(back.params->at(1)->samples, params[1]->samples);
    }
}

// The moc output included after this line is needed because the Q_OBJECT class is declared in this
// .cpp file and not in a header.
VORANTIX_TEST_MAIN(TestCsvExport)
#include "tst_csvexport.moc"
