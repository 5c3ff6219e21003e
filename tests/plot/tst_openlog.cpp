/*
 * Tests the plot window's Open action from start to finish. Each test builds a PlotWindow, often
 * seeds two parameters, scripts the dialogs the action raises with a DialogScript, triggers
 * "actionOpen" and then checks the model, graphs, x axis, time-line box and settings. The two open
 * helpers cover two paths: the plain one, and one where a filter position is chosen in the
 * QFileDialog first. Most tests finish by comparing pending() to 0, so a scripted dialog that
 * never appeared fails the test. Refused, cancelled or failed opens must leave the seeded data in
 * place.
 */
#include "dialogscript.h"
#include "plotwindow.h"
#include "testapp.h"
#include "testbounds.h"

#include "data/configentry.h"
#include "data/settings.h"
#include "files/fileoperations.h"

#include <QAction>
#include <QFileDialog>
#include <QFontDatabase>
#include <QLineEdit>

// Each slot gets a fresh PlotWindow of its own; only the settings and the "mixed" folder on disk
// outlive a slot.
class TestOpenLog : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void opensFixtureAndDraws_data();
    void opensFixtureAndDraws();
    void timeLineBoxListsDateColumns();
    void cursorIsCentredOnNewData();
    void dialogStartsAtLastFile();
    void dialogListsWhatEachFilterNames();
    void oscillogramFilterTitlesSeconds_data();
    void oscillogramFilterTitlesSeconds();
    void cancelledDialogChangesNothing();
    void unknownFilterIsRefused_data();
    void unknownFilterIsRefused();
    void failedReadKeepsLoadedData();
    void screenshot();
    void dialogScreenshot();

private:
    // Answers the file dialog with a path and the text options dialog with OK.
    void open(PlotWindow &pw, const QString &fixture);
    // The same, with the filter at this position chosen in the dialog first.
    void open(PlotWindow &pw, const QString &fixture, int filter);
    void seedTwoParameters(PlotWindow &pw);
};

// Runs before every test slot and sets the file operations' progress delay to 2000 for each one.
void TestOpenLog::init()
{
    FileOperations::setProgressDelay(2000);
}

// Two answers are queued: the fixture path for the file dialog, then accept for the next dialog. A
// pending count of 0 proves both were used.
void TestOpenLog::open(PlotWindow &pw, const QString &fixture)
{
    DialogScript script;
    script.fileDialog(TestWorkDir::fixture(fixture)).accept();
    pw.w().findChild<QAction *>(QStringLiteral("actionOpen"))->trigger();
    QCOMPARE(script.pending(), 0);
}

// The dialog is answered by a handler rather than fileDialog(), because a filter has to be
// selected before the file.
void TestOpenLog::open(PlotWindow &pw, const QString &fixture, int filter)
{
    const QString path = TestWorkDir::fixture(fixture);
    DialogScript script;
    script.add([&](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        if (!dialog)
            return false;
        // value() returns an empty filter for an out-of-range position instead of asserting.
        dialog->selectNameFilter(dialog->nameFilters().value(filter));
        dialog->selectFile(path);
        // The name edit gets the path as well, so the accepted dialog reports this file whatever
        // selectFile did with it.
        if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            edit->setText(path);
        // QFileDialog's accept is protected; the cast reaches QDialog's public accept, and virtual
        // dispatch still runs the file dialog's own.
        static_cast<QDialog *>(dialog)->accept();
        return true;
    });
    script.accept();
    // Both expects and swallows the window's debug line. If the line with this index is never
    // printed, the test fails.
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Selected filter index: %1").arg(filter)));
    pw.w().findChild<QAction *>(QStringLiteral("actionOpen"))->trigger();
    QCOMPARE(script.pending(), 0);
}

void TestOpenLog::seedTwoParameters(PlotWindow &pw)
{
    // Two parameters, 1..3 and 4..6, so graph 1 holds 3 points that the failure tests count later.
    pw.load({{1, 2, 3}, {4, 5, 6}});
    // An extra "kept" entry lets the time-line tests see whether the box was rebuilt or left
    // alone.
    pw.child<QComboBox>("selectTimeLine")->addItem(QStringLiteral("kept"), 0);
}

void TestOpenLog::opensFixtureAndDraws_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("title");
    QTest::addColumn<double>("lastKey");
    // The delimited log's keys are titled in milliseconds and end at 40. The ticks log's keys are
    // titled in seconds and end at 1.5.
    QTest::newRow("delimited log") << "plot/data/plain_with_date.csv"
                                   << QStringList{"Current", "Voltage", "Stamp"} << "Время, мсек" << 40.0;
    QTest::newRow("ticks log") << "plot/data/ticks_seconds.csv" << QStringList{"Alpha", "Beta"} << "Время, сек"
                               << 1.5;
}

void TestOpenLog::opensFixtureAndDraws()
{
    QFETCH(QString, fixture);
    QFETCH(QStringList, names);
    QFETCH(QString, title);
    QFETCH(double, lastKey);
    PlotWindow pw;
    seedTwoParameters(pw);
    // The switches are on while the new data is drawn and get their states back.
    pw.child<QCheckBox>("checkAutoscaleX")->setChecked(false);
    pw.child<QCheckBox>("checkAutoscaleY")->setChecked(false);
    // A range far from any data, so the (0, lastKey) range checked below can only come from
    // drawing the new log.
    pw.plot()->xAxis->setRange(-1000, -900);

    open(pw, fixture);
    QCOMPARE(pw.model()->rowCount(), names.size());
    QCustomPlot *plot = pw.plot();
    QCOMPARE(plot->graphCount(), names.size());
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(plot->graph(i)->name(), names.at(i));
    QCOMPARE(pw.w().xTitle->text(), title);
    QCOMPARE(plot->xAxis->range(), QCPRange(0, lastKey));
    QVERIFY(!pw.child<QCheckBox>("checkAutoscaleX")->isChecked());
    QVERIFY(!pw.child<QCheckBox>("checkAutoscaleY")->isChecked());
    // The full fixture path is stored, not the relative name passed in.
    QCOMPARE(Settings::instance()->value(Settings::LastFile).toString(), TestWorkDir::fixture(fixture));
    QVERIFY(pw.w().windowTitle().startsWith(QFileInfo(fixture).fileName() + QStringLiteral(" - ")));
}

void TestOpenLog::timeLineBoxListsDateColumns()
{
    PlotWindow pw;
    seedTwoParameters(pw);
    auto *box = pw.child<QComboBox>("selectTimeLine");
    open(pw, QStringLiteral("plot/data/plain_with_date.csv"));
    // The rebuilt box drops "kept". It holds "None" with no data, then "Stamp" with column index 2
    // as its data.
    QCOMPARE(box->count(), 2);
    QCOMPARE(box->itemText(0), QStringLiteral("None"));
    QVERIFY(!box->itemData(0).isValid());
    QCOMPARE(box->itemText(1), QStringLiteral("Stamp"));
    QCOMPARE(box->itemData(1), QVariant(2));
    // The date column is read hidden.
    QVERIFY(!pw.plot()->graph(2)->visible());

    // A second open rebuilds the box again; a log without a date column leaves only "None".
    open(pw, QStringLiteral("plot/data/ticks_seconds.csv"));
    QCOMPARE(box->count(), 1);
    QCOMPARE(box->itemText(0), QStringLiteral("None"));
}

void TestOpenLog::cursorIsCentredOnNewData()
{
    PlotWindow pw;
    seedTwoParameters(pw);
    // The cursor is switched on and put at key 2 of the seeded data before the open.
    pw.child<QCheckBox>("checkCursor")->click();
    pw.w().setCursorToKey(2);
    open(pw, QStringLiteral("plot/data/plain_with_date.csv"));
    QVERIFY(pw.w().cursorLine->visible());
    // 20 is the middle of the new 0..40 x range, so the cursor moved to the new data rather than
    // keeping key 2.
    QCOMPARE(pw.w().cursorKey, 20.0);
    QCOMPARE(pw.w().cursorIndexText->text(), QStringLiteral("2.00"));
    QCOMPARE(pw.model()->data(pw.model()->index(0, DataModel::ColValue)).toDouble(), 3.5);

    // A time line chosen after the open shows the date of the sample under the cursor.
    pw.child<QComboBox>("selectTimeLine")->setCurrentIndex(1);
    QCOMPARE(pw.child<QDateTimeEdit>("timeEdit")->dateTime(),
             QDateTime(QDate(2025, 10, 13), QTime(8, 5, 9, 62)));
}

void TestOpenLog::dialogStartsAtLastFile()
{
    PlotWindow pw;
    const QString last = TestWorkDir::fixture(QStringLiteral("plot/data/ticks_seconds.csv"));
    // The stored last file decides the folder the dialog opens in; the handler records the folder,
    // caption and filters, then rejects.
    Settings::instance()->setValue(Settings::LastFile, last);
    QString folder;
    QString caption;
    QStringList filters;
    DialogScript script;
    script.add([&](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        if (!dialog)
            return false;
        folder = dialog->directory().absolutePath();
        caption = dialog->windowTitle();
        filters = dialog->nameFilters();
        // Rejecting cancels the open, so nothing is read.
        dialog->reject();
        return true;
    });
    pw.w().findChild<QAction *>(QStringLiteral("actionOpen"))->trigger();
    QCOMPARE(script.pending(), 0);
    QCOMPARE(folder, QFileInfo(last).absolutePath());
    QCOMPARE(caption, QStringLiteral("Выберите файл"));
    // The open dialog offers nine filters.
    QCOMPARE(filters.size(), 9);
}

namespace {

// A folder "mixed" in the window's working folder with these (small) files.
QString mixedFolder(PlotWindow &, std::initializer_list<const char *> names)
{
    // Relative to the current directory, so repeated runs reuse the same folder.
    QDir().mkpath(QStringLiteral("mixed"));
    for (const char *name : names) {
        QFile file(QStringLiteral("mixed/") + QLatin1String(name));
        if (file.open(QIODevice::WriteOnly))
            file.write("0;1\n");
    }
    // The absolute path is returned so it can be stored as the last file.
    return QDir(QStringLiteral("mixed")).absolutePath();
}

} // namespace

// Each entry, chosen in Qt's own dialog, lists exactly the files it names, shows
// its own text and is reported as the filter of its position.
void TestOpenLog::dialogListsWhatEachFilterNames()
{
    PlotWindow pw;
    const QString folder = mixedFolder(pw, {"a.csv", "TEK00000.CSV", "b.bin", "c.dat", "d.txt", "e.csv.bak"});
    Settings::instance()->setValue(Settings::LastFile, folder + QStringLiteral("/a.csv"));

    // The window's filter string holds its entries separated by ";;", the format QFileDialog
    // takes.
    const QStringList entries = logFileFilter.split(QStringLiteral(";;"));
    const QStringList csv{"a.csv", "TEK00000.CSV"};
    // Position 0 lists every log type but hides .txt and .bak. Position 1 lists only .bin,
    // position 7 only .dat, and the rest list both CSV names, whatever their case.
    const QList<QStringList> expected{{"a.csv", "b.bin", "c.dat", "TEK00000.CSV"}, {"b.bin"}, csv, csv, csv, csv, csv,
                                      {"c.dat"}, csv};
    QStringList shown;
    QList<QStringList> listed;
    QStringList reported;
    DialogScript script;
    script.add([&](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        if (!dialog)
            return false;
        shown = fileDialogTypes(dialog);
        for (int i = 0; i < dialog->nameFilters().size(); ++i) {
            dialog->selectNameFilter(dialog->nameFilters().at(i));
            // The folder is read on a thread of the file system model.
            (void)QTest::qWaitFor([&] { return fileDialogListing(dialog) == expected.value(i); }, TestBounds::answerMs);
            listed.append(fileDialogListing(dialog));
            reported.append(dialog->selectedNameFilter());
        }
        dialog->reject();
        return true;
    });
    pw.w().findChild<QAction *>(QStringLiteral("actionOpen"))->trigger();
    QCOMPARE(script.pending(), 0);
    // Only the first nine entries are expected to be shown and reported back.
    QCOMPARE(shown, entries.mid(0, 9));
    QCOMPARE(listed, expected);
    QCOMPARE(reported, entries.mid(0, 9));
}

void TestOpenLog::oscillogramFilterTitlesSeconds_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("title");
    // The same oscillogram file is opened under three filters. Only position 8 titles the keys in
    // seconds; 0 and 2 title them in milliseconds.
    QTest::newRow("Tek") << 8 << "Время, сек";
    QTest::newRow("automatic, .CSV") << 0 << "Время, мсек";
    QTest::newRow("detected delimiter") << 2 << "Время, мсек";
}

void TestOpenLog::oscillogramFilterTitlesSeconds()
{
    QFETCH(int, filter);
    QFETCH(QString, title);
    PlotWindow pw;
    open(pw, QStringLiteral("plot/data/TEK00000.CSV"), filter);
    QCOMPARE(pw.model()->rowCount(), 1);
    QCOMPARE(pw.w().xTitle->text(), title);
    // keysInMsec follows the title: 0 under filter 8, 1 otherwise.
    QCOMPARE(pw.param(0)->keysInMsec, filter == 8 ? 0 : 1);
    // The time values are kept as the file has them.
    QCOMPARE(pw.plot()->xAxis->range().lower, -1.504e-3);
}

void TestOpenLog::cancelledDialogChangesNothing()
{
    PlotWindow pw;
    seedTwoParameters(pw);
    DialogScript script;
    // The file dialog is answered without a path, so the action ends there and no further dialog
    // is queued.
    script.fileDialog(QString());
    pw.w().findChild<QAction *>(QStringLiteral("actionOpen"))->trigger();
    QCOMPARE(script.pending(), 0);
    // Rows, graphs and time-line items all keep their seeded count of 2.
    QCOMPARE(pw.model()->rowCount(), 2);
    QCOMPARE(pw.plot()->graphCount(), 2);
    QCOMPARE(pw.child<QComboBox>("selectTimeLine")->count(), 2);
}

void TestOpenLog::unknownFilterIsRefused_data()
{
    QTest::addColumn<QString>("reported");
    QTest::newRow("filter not in the list: -1") << "Все файлы (*)";
    // Each row's name pairs the reported filter with the index the window is expected to log for
    // it (see the expectation built below).
    QTest::newRow("empty filter: 9") << "";
}

void TestOpenLog::unknownFilterIsRefused()
{
    QFETCH(QString, reported);
    PlotWindow pw;
    seedTwoParameters(pw);
    const QString path = TestWorkDir::fixture(QStringLiteral("plot/data/ticks_seconds.csv"));
    DialogScript script;
    script.add([&](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        if (!dialog)
            return false;
        // Stands in for a dialog that reports its filter in another form.
        dialog->setNameFilters({reported});
        dialog->selectFile(path);
        if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            edit->setText(path);
        static_cast<QDialog *>(dialog)->accept();
        return true;
    });
    // The refusal's message box is answered with Ok, so the test does not block on it.
    script.messageBox(QMessageBox::Ok);
    const QString expected = reported.isEmpty() ? QStringLiteral("9") : QStringLiteral("-1");
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Selected filter index: ") + expected));
    pw.w().findChild<QAction *>(QStringLiteral("actionOpen"))->trigger();
    QCOMPARE(script.pending(), 0);
    // seenBoxes records each box as "title|text"; exactly one box with the unknown-format text
    // must appear.
    QCOMPARE(script.seenBoxes(), QStringList{QStringLiteral("Ошибка открытия файла|Неизвестный формат")});
    QCOMPARE(pw.model()->rowCount(), 2);
    QCOMPARE(pw.plot()->graphCount(), 2);
}

void TestOpenLog::failedReadKeepsLoadedData()
{
    PlotWindow pw;
    seedTwoParameters(pw);
    DialogScript script;
    // Three answers in order: the path, accept for the options dialog, and the error box that the
    // unreadable file raises.
    script.fileDialog(TestWorkDir::fixture(QStringLiteral("plot/data/no_numbers.csv"))).accept().messageBox();
    pw.w().findChild<QAction *>(QStringLiteral("actionOpen"))->trigger();
    QCOMPARE(script.pending(), 0);
    QCOMPARE(script.seenBoxes().size(), 1);
    QVERIFY(script.seenBoxes().first().startsWith(QStringLiteral("Ошибка открытия файла|")));
    QCOMPARE(pw.model()->rowCount(), 2);
    QCOMPARE(pw.plot()->graphCount(), 2);
    // Graph 1 still holds its 3 seeded points, so the failed read did not clear the old graphs.
    QCOMPARE(pw.plot()->graph(1)->data()->size(), 3);
    QCOMPARE(pw.child<QComboBox>("selectTimeLine")->count(), 2);
}

// Not a check: with VORANTIX_SCREENSHOT set to a file name (scripts/screenshot
// does that under Xvfb) it opens a real log, spreads it over two layers, switches
// the scanner on and saves the window.
void TestOpenLog::screenshot()
{
    const QString target = qEnvironmentVariable("VORANTIX_SCREENSHOT");
    if (target.isEmpty())
        QSKIP("set VORANTIX_SCREENSHOT to a file name to take a screenshot");
    // Fails early when no font is installed, since the saved image would have no text.
    QVERIFY2(!QFontDatabase().families().isEmpty(), "no font found: texts would vanish");
    PlotWindow pw;
    pw.w().show();
    QVERIFY(QTest::qWaitForWindowExposed(&pw.w()));
    open(pw, QStringLiteral("plot/data/two_layers.csv"));

    // Valve and Pump on a second layer, as a move would put them; the 0/1 valve on
    // that layer's alternate axis.
    QCPAxisRect *second = pw.w().createAxisRect();
    pw.moveToLayer(2, second, 1);
    pw.moveToLayer(3, second, 1);
    // owned keeps the entries alive while view, which the model receives by pointer, is in use.
    std::vector<std::unique_ptr<ConfigEntry>> owned;
    QVector<ConfigEntry *> view;
    for (int row = 0; row < pw.model()->rowCount(); ++row) {
        owned.emplace_back(new ConfigEntry);
        owned.back()->enabled = pw.param(row)->enabled;
        owned.back()->layer = pw.param(row)->layer;
        // Only row 2 goes on the alternate axis.
        owned.back()->altAxis = row == 2;
        view.append(owned.back().get());
    }
    pw.model()->setLayout(&view);
    pw.call("changePlotMinSize");
    pw.child<QPushButton>("Refresh_pushButton")->click();
    pw.child<QCheckBox>("checkCursor")->click();
    pw.w().setCursorToKey(1234);
    pw.plot()->replot();
    // Gives the window time to paint before it is grabbed.
    QTest::qWait(500);
    QVERIFY(pw.w().grab().save(target));
}

// Not a check: with VORANTIX_DIALOG_SCREENSHOT set to a file name it shows the
// open dialog on the automatic entry in a folder of mixed files and saves the screen.
void TestOpenLog::dialogScreenshot()
{
    const QString target = qEnvironmentVariable("VORANTIX_DIALOG_SCREENSHOT");
    if (target.isEmpty())
        QSKIP("set VORANTIX_DIALOG_SCREENSHOT to a file name to take a screenshot");
    PlotWindow pw;
    const QString folder = mixedFolder(pw, {"TEK00000.CSV", "TEK00001.CSV", "run1.csv", "run2.bin", "C1scope.dat",
                                            "notes.txt", "report.pdf"});
    // The trailing slash makes the dialog open inside the folder without a file preselected.
    Settings::instance()->setValue(Settings::LastFile, folder + QStringLiteral("/"));
    bool saved = false;
    DialogScript script;
    script.add([&](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        if (!dialog)
            return false;
        (void)QTest::qWaitFor([&] { return fileDialogListing(dialog).size() == 5; }, 5000);
        QTest::qWait(300);
        saved = dialog->grab().save(target);
        dialog->reject();
        return true;
    });
    pw.w().findChild<QAction *>(QStringLiteral("actionOpen"))->trigger();
    // saved stays false if the dialog never appeared or the image could not be written.
    QVERIFY(saved);
}

VORANTIX_TEST_MAIN(TestOpenLog)
#include "tst_openlog.moc"
