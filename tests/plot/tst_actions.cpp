/*
 * Tests the menu actions that write data out (CSV save, CSD export, config and view export) and
 * read settings in (config, view, dictionary), firing each QAction by its object name while a
 * DialogScript answers the modal dialogs the action opens. DialogScript answers are queued in
 * order before the trigger, and `pending()` reaching 0 shows that each queued answer was used.
 * Each test gets a fresh PlotWindow from `init`, an empty last-file setting and a text-editor
 * launcher that records paths in `edited` instead of starting an editor. The checks cover the
 * files written, the status-bar message, and the saved checksums `savedConfigCrc` and
 * `savedLayoutCrc`, which act as the baselines for unsaved changes. The helpers above the class
 * capture what a file dialog showed, render the plot and table as comparable strings, drive the
 * table's selection and check boxes, and list the files under a folder.
 */
#include "dialogscript.h"
#include "plotwindow.h"
#include "testapp.h"

#include "converter/csdconvert.h"
#include "data/configentry.h"
#include "data/settings.h"
#include "files/configfile.h"
#include "files/fileoperations.h"
#include "files/savefiledialog.h"
#include "plot/itemdelegate.h"
#include "platform/codepage.h"
#include "platform/texteditor.h"

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QLineEdit>
#include <QStatusBar>

#include <memory>
#include <vector>

namespace {

// What a file dialog showed when it came up.
struct SeenDialog
{
    QString title;
    QStringList filters;
    QString folder;
    // Text of the dialog's child line edit named fileNameEdit, which is the name the dialog
    // proposes; empty when no such child exists.
    QString name;
    bool save = false;
};

// Records the dialog, then chooses the path (an empty path cancels).
DialogScript::Answer seeFileDialog(SeenDialog *seen, const QString &path)
{
    // Returns false for any widget that is not a QFileDialog, and true once it has recorded and
    // answered the dialog.
    return [seen, path](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        if (!dialog)
            return false;
        seen->title = dialog->windowTitle();
        seen->filters = dialog->nameFilters();
        // Stored as an absolute path; the tests compare it through canonicalPath so that symbolic
        // links or relative forms do not matter.
        seen->folder = dialog->directory().absolutePath();
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        seen->name = edit ? edit->text() : QString();
        seen->save = dialog->acceptMode() == QFileDialog::AcceptSave;
        // An empty path rejects the dialog, which is how the tests play a user pressing Cancel.
        if (path.isEmpty()) {
            dialog->reject();
        } else {
            // The path is both selected and typed into the name edit, so the dialog reports it on
            // accept whichever of the two it reads.
            dialog->selectFile(path);
            if (edit)
                edit->setText(path);
            static_cast<QDialog *>(dialog)->accept();
        }
        return true;
    };
}

// The save dialog of the CSV export: only the raw file, at the proposed place.
DialogScript::Answer rawFileOnly(QString *proposed)
{
    // Returns false for widgets that are not SaveFileDialog, so the answer only ever handles that
    // dialog.
    return [proposed](QWidget *w) {
        auto *dialog = qobject_cast<SaveFileDialog *>(w);
        if (!dialog)
            return false;
        *proposed = dialog->findChild<QLineEdit *>(QStringLiteral("leBase"))->text();
        dialog->findChild<QCheckBox *>(QStringLiteral("cbCalc"))->setChecked(false);
        dialog->accept();
        return true;
    };
}

// What the plot and the table show: per present layer its graphs and its legend;
// per row the graph's layer (-1 when taken out), visibility, value axis, drawing
// layer, selection and pen, the model's view fields and the table row's hiding.
QStringList plotPicture(PlotWindow &pw)
{
    QStringList picture;
    QCustomPlot *plot = pw.plot();
    // One line per axis rect (a "layer"), in the plot's own order, listing the graph names (hidden
    // ones marked) and then the legend entries of that layer.
    for (int i = 0; i < plot->axisRectCount(); ++i) {
        QCPAxisRect *layer = plot->axisRect(i);
        QStringList graphs;
        for (QCPGraph *g : layer->graphs())
            graphs << g->name() + (g->visible() ? QString() : QStringLiteral(" (hidden)"));
        QStringList legend;
        QCPLegend *l = PlotWindow::legendOf(layer);
        for (int k = 0; k < l->itemCount(); ++k) {
            // Only plottable legend items are listed; any other kind of legend item is skipped.
            if (auto *item = qobject_cast<QCPPlottableLegendItem *>(l->item(k)))
                legend << item->plottable()->name();
        }
        picture << QStringLiteral("layer %1: graphs %2; legend %3").arg(i).arg(graphs.join(QLatin1Char(',')),
                                                                              legend.join(QLatin1Char(',')));
    }
    // Graph index, table row and model parameter share the index r, so each line pairs graph r
    // with row r of the table.
    for (int r = 0; r < plot->graphCount(); ++r) {
        QCPGraph *g = plot->graph(r);
        // The layer is found through the graph's key axis; indexOf yields -1 when that axis rect
        // is no longer in the plot, which the picture prints as the taken-out case.
        QCPAxisRect *layer = g->keyAxis()->axisRect();
        const LogParam *p = pw.param(r);
        picture << QStringLiteral("%1: layer %2, %3, %4 axis, on %5, %6, pen %7 %8; row %9 %10 %11 %12, %13")
                       .arg(g->name())
                       .arg(plot->axisRects().indexOf(layer))
                       .arg(g->visible() ? "shown" : "hidden")
                       .arg(g->valueAxis() == layer->axis(QCPAxis::atRight) ? "right" : "left")
                       .arg(g->layer()->name())
                       .arg(g->selected() ? "selected" : "not selected")
                       .arg(g->pen().color().name())
                       .arg(g->pen().widthF())
                       .arg(p->enabled)
                       .arg(p->altAxis)
                       .arg(p->layer)
                       .arg(pw.child<QTableView>("tableView")->isRowHidden(r) ? "hidden" : "listed")
                       .arg(pw.lowestCarriesTimeLabels() ? "time labels below" : "time labels misplaced");
    }
    return picture;
}

void selectTableRows(PlotWindow &pw, const QVector<int> &rows)
{
    // The selection is cleared first, so an empty row list leaves nothing selected.
    QItemSelectionModel *selection = pw.child<QTableView>("tableView")->selectionModel();
    selection->clearSelection();
    // Each row is selected whole through its column-0 index, as a click on the row header would
    // select it.
    for (int r : rows)
        selection->select(pw.model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// The column picks the check box (for example DataModel::ColEnabled or DataModel::ColAltAxis); an
// empty row list changes nothing.
void switchRows(PlotWindow &pw, const QVector<int> &rows, int column, bool on)
{
    // As a click on the check box does it (ItemDelegate: setData with the check state).
    for (int r : rows)
        pw.model()->setData(pw.model()->index(r, column), on, Qt::CheckStateRole);
}

QStringList filesIn(const QString &folder)
{
    QStringList found;
    // Walks the folder and all of its subfolders, listing files only.
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    // Sorted so that two snapshots taken before and after an action compare equal whatever order
    // the iterator returned.
    found.sort();
    return found;
}

} // namespace

// The menu entries that take data out and bring settings in.
class TestActions : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs init before and cleanup after each test function, and each _data slot supplies
    // the rows of the test with the same name.
    void init();
    void cleanup();

    void dialogs_data();
    void dialogs();
    void cancelWritesNothing_data();
    void cancelWritesNothing();

    void saveWritesCsv();
    void exportCsdWritesFile();
    void converterIsShown();

    void exportWritesAndSetsBaseline_data();
    void exportWritesAndSetsBaseline();
    void failedExportKeepsBaseline_data();
    void failedExportKeepsBaseline();

    void importConfigApplies();
    void failedImportConfigChangesNothing();

    void importViewPlacesLayers_data();
    void importViewPlacesLayers();
    void importViewKeepsTimeRange();
    void importViewAlternateAxis();
    void importViewDrawsWhatTheTableSays_data();
    void importViewDrawsWhatTheTableSays();
    void refusedViewKeepsLayers();
    void configImportKeepsTheLayers();

    void setDictionaryTouchesOnlyTheLabel();
    void editDictionaryOpensEditor();
    void createDictionaryWritesNames();

private:
    // Looks the action up by object name among the main window's children and fires it at once;
    // any modal dialog it opens must already have an answer queued.
    void trigger(PlotWindow &pw, const char *action)
    {
        QAction *a = pw.w().findChild<QAction *>(QString::fromLatin1(action));
        QVERIFY2(a, action);
        a->trigger();
    }
    // Empty when the action left no message in the status bar named statusbar.
    QString status(PlotWindow &pw) { return pw.child<QStatusBar>("statusbar")->currentMessage(); }
    // Runs an import action with its file dialog answered by the path.
    void importFile(PlotWindow &pw, const char *action, const QString &path)
    {
        DialogScript script;
        // Queues one file-dialog answer; an empty path would cancel the dialog.
        script.fileDialog(path);
        trigger(pw, action);
        // Fails if the action never opened the file dialog, since the queued answer would then
        // remain.
        QCOMPARE(script.pending(), 0);
    }
    // Three rows of four samples each: 1..4, 10..40 and -1..-4. The tests rely on the default
    // names P1, P2 and P3 and on the overall value span from -4 to 40.
    void loadThree(PlotWindow &pw) { pw.load({{1, 2, 3, 4}, {10, 20, 30, 40}, {-1, -2, -3, -4}}); }

    // Recreated by init for each test function and destroyed by cleanup.
    std::unique_ptr<PlotWindow> window;
    // Paths the replacement editor launcher was asked to open, in call order.
    QStringList edited;
};

void TestActions::init()
{
    window.reset(new PlotWindow);
    // Without a last file the dialogs start in the working directory; tests that need one set it
    // themselves.
    Settings::instance()->setValue(Settings::LastFile, QString());
    edited.clear();
    // The launcher records the path and reports success, so no real editor is started.
    setTextEditorLauncher([this](const QString &path) {
        edited << path;
        return true;
    });
}

void TestActions::cleanup()
{
    // An empty function resets the launcher that init replaced.
    setTextEditorLauncher({});
    window.reset();
}

void TestActions::dialogs_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("withLastFile");
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("name");

    // Every action is listed twice, once with a last data file set and once without.
    for (bool last : {true, false}) {
        const char *tag = last ? "last file" : "no last file";
        // Save and CSD export propose the last file's name without its suffix (run.1.csv gives
        // run.1) and nothing without it. The exports propose a fixed name, and the import and
        // dictionary choosers (save false) propose none. Title and filter are compared exactly, so
        // the CSD row's ".csd" filter must match character for character.
        QTest::addRow("save, %s", tag) << "actionSave" << last << true << "Сохранение файла" << "*.csv"
                                       << (last ? "run.1" : "");
        QTest::addRow("csd export, %s", tag) << "actionExportCSD" << last << true << "Сохранение файла" << ".csd"
                                             << (last ? "run.1" : "");
        QTest::addRow("export config, %s", tag) << "actionExport_config" << last << true
                                                << "Экспорт настроек в файл" << "*.csv" << "new config.csv";
        QTest::addRow("import config, %s", tag) << "actionImport_config" << last << false
                                                << "Выберите файл настроек" << "*.csv" << "";
        QTest::addRow("export view, %s", tag) << "actionExport_layout" << last << true
                                              << "Экспорт настроек вида в файл" << "*.csv" << "new view.csv";
        QTest::addRow("import view, %s", tag) << "actionImport_layout" << last << false
                                              << "Выберите файл настроек вида" << "*.csv" << "";
        QTest::addRow("set dictionary, %s", tag) << "actionSet_dictionary" << last << false << "Выберите файл"
                                                 << "*.txt" << "";
        QTest::addRow("edit dictionary, %s", tag) << "actionEdit_dictionary" << last << false << "Выберите файл"
                                                  << "*.txt" << "";
        QTest::addRow("create dictionary, %s", tag) << "actionCreate_dictionary" << last << true
                                                    << "Создание нового словаря" << "*.txt"
                                                    << "new dictionary.txt";
    }
}

// Every dialog starts from the last data file; without one, in the working directory.
void TestActions::dialogs()
{
    QFETCH(QString, action);
    QFETCH(bool, withLastFile);
    QFETCH(bool, save);
    QFETCH(QString, title);
    QFETCH(QString, filter);
    QFETCH(QString, name);
    PlotWindow &pw = *window;
    loadThree(pw);
    // The last file is placed in this directory, so its path is where the dialogs should start.
    TestWorkDir logs;
    const QString folder = withLastFile ? logs.path() : QDir::currentPath();
    if (withLastFile)
        Settings::instance()->setValue(Settings::LastFile, logs.filePath(QStringLiteral("run.1.csv")));

    SeenDialog seen;
    DialogScript script;
    // Records the dialog and then cancels it, so the action writes nothing that the test would
    // have to clean up.
    script.add(seeFileDialog(&seen, QString()));
    trigger(pw, action.toLatin1().constData());
    QCOMPARE(script.pending(), 0);
    QCOMPARE(seen.title, title);
    QCOMPARE(seen.filters, QStringList{filter});
    QCOMPARE(seen.save, save);
    // An empty start (Save without a last file) leaves the folder to the dialog.
    if (withLastFile || !name.isEmpty() || !save)
        QCOMPARE(QDir(seen.folder).canonicalPath(), QDir(folder).canonicalPath());
    QCOMPARE(seen.name, name);
}

void TestActions::cancelWritesNothing_data()
{
    QTest::addColumn<QString>("action");
    // True for the actions that log the debug message about a cancelled choice when their dialog
    // is cancelled.
    QTest::addColumn<bool>("reportsCancel");
    QTest::newRow("save") << "actionSave" << false;
    QTest::newRow("csd export") << "actionExportCSD" << false;
    QTest::newRow("export config") << "actionExport_config" << true;
    QTest::newRow("import config") << "actionImport_config" << true;
    QTest::newRow("export view") << "actionExport_layout" << true;
    QTest::newRow("import view") << "actionImport_layout" << true;
    QTest::newRow("set dictionary") << "actionSet_dictionary" << false;
    QTest::newRow("edit dictionary") << "actionEdit_dictionary" << false;
    QTest::newRow("create dictionary") << "actionCreate_dictionary" << false;
}

void TestActions::cancelWritesNothing()
{
    QFETCH(QString, action);
    QFETCH(bool, reportsCancel);
    PlotWindow &pw = *window;
    loadThree(pw);
    // The baselines, the dictionary label and the list of files are captured before the action, so
    // any write, baseline move or relabel done by a cancelled action shows up as a difference.
    const quint16 config = pw.w().savedConfigCrc;
    const quint16 view = pw.w().savedLayoutCrc;
    const QString label = pw.w().dictionaryLabel->text();
    // Renamed only in the model, so a rebuild of the graphs would show as a changed graph name.
    pw.param(0)->name = QStringLiteral("renamed");
    const QStringList before = filesIn(QDir::currentPath());

    if (reportsCancel)
        QTest::ignoreMessage(QtDebugMsg, "Выбор файла был отменен.");
    DialogScript script;
    script.fileDialog(QString());
    trigger(pw, action.toLatin1().constData());
    QCOMPARE(script.pending(), 0);
    QCOMPARE(filesIn(QDir::currentPath()), before);
    QCOMPARE(pw.w().savedConfigCrc, config);
    QCOMPARE(pw.w().savedLayoutCrc, view);
    QCOMPARE(pw.w().dictionaryLabel->text(), label);
    // The graph keeps its old name although the model row was renamed, which shows that the
    // cancelled action did not rebuild the graphs.
    QCOMPARE(pw.plot()->graph(0)->name(), QStringLiteral("P1"));
    QVERIFY(edited.isEmpty());
    QVERIFY(status(pw).isEmpty());
}

void TestActions::saveWritesCsv()
{
    PlotWindow &pw = *window;
    loadThree(pw);
    TestWorkDir out;
    const QString chosen = out.filePath(QStringLiteral("saved.csv"));
    QString proposed;
    DialogScript script;
    // Two answers, in order: the file dialog picks the path, then the SaveFileDialog that follows
    // is answered with the calculated-file option switched off.
    script.fileDialog(chosen).add(rawFileOnly(&proposed));
    trigger(pw, "actionSave");
    QCOMPARE(script.pending(), 0);
    // The base field of the second dialog carries the full path picked in the first one.
    QCOMPARE(proposed, out.filePath(QStringLiteral("saved.csv")));
    QCOMPARE(status(pw), QStringLiteral("Файл сохранен: ") + chosen);
    // A successful save makes the saved file the new last data file.
    QCOMPARE(Settings::instance()->value(Settings::LastFile).toString(), chosen);

    // Read back through the text log reader.
    FileOperations reader;
    DialogScript options;
    // Queues an acceptance for the options dialog the reader opens while reading the file back.
    options.accept();
    const QVector<LogParam *> *list = reader.open(chosen, 0);
    QVERIFY(list);
    // The three rows come back with their names and all four samples; -4 is the last value of the
    // third row loaded by loadThree.
    QCOMPARE(list->size(), 3);
    QCOMPARE(list->at(1)->name, QStringLiteral("P2"));
    QCOMPARE(list->at(2)->nSamples(), 4);
    QCOMPARE(list->at(2)->samples.back(), -4.0);
}

void TestActions::exportCsdWritesFile()
{
    PlotWindow &pw = *window;
    loadThree(pw);
    TestWorkDir out;
    Settings::instance()->setValue(Settings::LastFile, out.filePath(QStringLiteral("run.1.csv")));
    // Picked without a suffix; the export is expected to add ".csd" itself.
    const QString chosen = out.filePath(QStringLiteral("exported"));
    DialogScript script;
    script.fileDialog(chosen);
    trigger(pw, "actionExportCSD");
    QCOMPARE(script.pending(), 0);
    const QByteArray bytes = TestWorkDir::read(chosen + QStringLiteral(".csd"));
    // Checks the file's shape: it starts with "#H", contains the source and parameter names, has
    // exactly four "#C" occurrences and ends with "#;" once trailing whitespace is trimmed.
    QVERIFY(bytes.startsWith("#H"));
    // The source named in the header is the last data file's name with its suffix.
    QVERIFY(bytes.contains("run.1.csv"));
    QVERIFY(bytes.contains("P1"));
    QCOMPARE(bytes.count("#C"), 4);
    QVERIFY(bytes.trimmed().endsWith("#;"));
}

void TestActions::converterIsShown()
{
    PlotWindow &pw = *window;
    // The converter window starts hidden and only the action shows it.
    QVERIFY(!pw.w().converter->isVisible());
    trigger(pw, "actionCsdConvertor");
    QVERIFY(pw.w().converter->isVisible());
    // Hidden again so the test does not finish with the window still visible.
    pw.w().converter->hide();
}

void TestActions::exportWritesAndSetsBaseline_data()
{
    QTest::addColumn<bool>("view");
    QTest::newRow("config") << false;
    QTest::newRow("view") << true;
}

// The file written reads back through the file's reader; the baseline follows the export.
void TestActions::exportWritesAndSetsBaseline()
{
    QFETCH(bool, view);
    PlotWindow &pw = *window;
    loadThree(pw);
    // Row 1's name and colour change the parameter checksum, and row 2's alternate axis and layer
    // change the view checksum, so both baselines are stale before the export, as the two checks
    // below confirm.
    pw.param(1)->name = QStringLiteral("Ток");
    pw.param(1)->colour = QColor(QStringLiteral("#123456"));
    pw.param(2)->altAxis = true;
    pw.param(2)->layer = 1;
    MainWindow &w = pw.w();
    QVERIFY(w.savedConfigCrc != w.calcParamChecksum());
    QVERIFY(w.savedLayoutCrc != w.calcLayoutSettingsChecksum());

    TestWorkDir out;
    const QString chosen = out.filePath(view ? QStringLiteral("v.csv") : QStringLiteral("c.csv"));
    DialogScript script;
    script.fileDialog(chosen);
    trigger(pw, view ? "actionExport_layout" : "actionExport_config");
    QCOMPARE(script.pending(), 0);

    QFile file(chosen);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Each branch reads the file back with its own reader. readLayout fills the vector and reports
    // success; in both branches the caller owns the entries, hence qDeleteAll.
    if (view) {
        QVector<ConfigEntry *> entries;
        QVERIFY(ConfigFile::readLayout(file, &entries));
        QCOMPARE(entries.size(), 3);
        QCOMPARE(entries.at(2)->layer, 1);
        QVERIFY(entries.at(2)->altAxis);
        qDeleteAll(entries);
        QCOMPARE(status(pw), QStringLiteral("Настройки вида экспортированы: ") + chosen);
        // Only the exported kind's baseline moves to the current checksum; the other kind stays
        // unsaved.
        QCOMPARE(w.savedLayoutCrc, w.calcLayoutSettingsChecksum());
        QVERIFY(w.savedConfigCrc != w.calcParamChecksum());
    } else {
        const QVector<ConfigEntry *> entries = ConfigFile::readConfig(file);
        QCOMPARE(entries.size(), 3);
        QCOMPARE(entries.at(1)->name, QStringLiteral("Ток"));
        QCOMPARE(entries.at(1)->colour, QColor(QStringLiteral("#123456")));
        qDeleteAll(entries);
        QCOMPARE(status(pw), QStringLiteral("Настройки экспортированы: ") + chosen);
        QCOMPARE(w.savedConfigCrc, w.calcParamChecksum());
        QVERIFY(w.savedLayoutCrc != w.calcLayoutSettingsChecksum());
    }
}

void TestActions::failedExportKeepsBaseline_data()
{
    QTest::addColumn<bool>("view");
    QTest::newRow("config") << false;
    QTest::newRow("view") << true;
}

// A file that could not be written leaves the change unsaved, so the close asks again.
void TestActions::failedExportKeepsBaseline()
{
    QFETCH(bool, view);
    PlotWindow &pw = *window;
    loadThree(pw);
    // The row gets a new name and a new layer, so both the config and the view have something
    // unsaved whichever export runs.
    pw.param(0)->name = QStringLiteral("renamed");
    pw.param(0)->layer = 3;
    const quint16 config = pw.w().savedConfigCrc;
    const quint16 layout = pw.w().savedLayoutCrc;

    DialogScript script;
    // The folder "missing" is not created, so writing the file fails; the queued messageBox answer
    // closes the error box that follows.
    script.fileDialog(QDir::currentPath() + QStringLiteral("/missing/x.csv")).messageBox();
    trigger(pw, view ? "actionExport_layout" : "actionExport_config");
    QCOMPARE(script.pending(), 0);
    QCOMPARE(script.seenBoxes().size(), 1);
    // Each seen box is recorded as "title|text", so the prefix checks the title of the error box.
    QVERIFY(script.seenBoxes().first().startsWith(QStringLiteral("Ошибка открытия файла|")));
    // Neither baseline moves after the failed write, so a later close still finds unsaved changes.
    QCOMPARE(pw.w().savedConfigCrc, config);
    QCOMPARE(pw.w().savedLayoutCrc, layout);
}

void TestActions::importConfigApplies()
{
    PlotWindow &pw = *window;
    loadThree(pw);
    // `owned` keeps the parameters alive while `source` passes plain pointers to configBytes.
    std::vector<std::unique_ptr<LogParam>> owned;
    QVector<LogParam *> source;
    for (const char *name : {"Напряжение", "Ток"}) {
        // One sample each; only the settings matter for the config file.
        owned.emplace_back(ParamFactory::make(QString::fromUtf8(name), {0}));
        source << owned.back().get();
    }
    source.at(0)->colour = QColor(QStringLiteral("#00ff00"));
    source.at(0)->dataType = QStringLiteral("Hex");
    source.at(1)->colour = QColor(QStringLiteral("#abcdef"));
    source.at(1)->dataType = QStringLiteral("Bits");
    // The switched-off row is expected to show as a hidden graph after the import.
    source.at(1)->enabled = false;
    const QString path = QDir::currentPath() + QStringLiteral("/Configs/two.csv");
    // Writes under a Configs subfolder of the working directory; the test requires the write to
    // succeed.
    QVERIFY(ConfigFile::writeAtomically(path, ConfigFile::configBytes(source), nullptr));

    importFile(pw, "actionImport_config", path);
    QCOMPARE(pw.param(0)->name, QStringLiteral("Напряжение"));
    QCOMPARE(pw.param(0)->colour, QColor(QStringLiteral("#00ff00")));
    QCOMPARE(pw.param(0)->dataType, QStringLiteral("Hex"));
    QCOMPARE(pw.param(1)->dataType, QStringLiteral("Bits"));
    // The file has two rows, so the third row keeps its name P3; rows beyond the file's are left
    // as they were.
    QCOMPARE(pw.param(2)->name, QStringLiteral("P3"));
    // The graphs are rebuilt from the model.
    QCOMPARE(pw.plot()->graph(1)->name(), QStringLiteral("Ток"));
    QCOMPARE(pw.plot()->graph(1)->pen().color(), QColor(QStringLiteral("#abcdef")));
    QVERIFY(!pw.plot()->graph(1)->visible());
    // After a successful import the config baseline equals the current parameter checksum, so
    // closing does not report unsaved settings.
    QCOMPARE(pw.w().savedConfigCrc, pw.w().calcParamChecksum());
    QCOMPARE(status(pw), QStringLiteral("Настройки импортированы: ") + path);
    // The imported path is stored as the last config.
    QCOMPARE(Settings::instance()->value(Settings::LastConfig).toString(), path);
}

// A config file without rows applies nothing, rebuilds nothing and sets no baseline.
void TestActions::failedImportConfigChangesNothing()
{
    PlotWindow &pw = *window;
    loadThree(pw);
    pw.param(0)->name = QStringLiteral("renamed");
    const quint16 config = pw.w().savedConfigCrc;
    QCPGraph *graph = pw.plot()->graph(0);
    const QString path = QDir::currentPath() + QStringLiteral("/header only.csv");
    // Only the header line and a newline are written, so the file holds no settings rows.
    QVERIFY(ConfigFile::writeAtomically(path, CodePage::encode(ConfigFile::configHeader()) + "\n", nullptr));
    DialogScript script;
    script.fileDialog(path).messageBox();
    trigger(pw, "actionImport_config");
    QCOMPARE(script.pending(), 0);
    QCOMPARE(script.seenBoxes(),
             QStringList{QStringLiteral("Ошибка открытия файла|Не удалось импортировать настройки из файла ") + path
                         + QStringLiteral(": в файле нет ни одной строки настроек")});
    QCOMPARE(pw.param(0)->name, QStringLiteral("renamed"));
    // The same graph object remains, so no rebuild took place.
    QCOMPARE(pw.plot()->graph(0), graph);
    QCOMPARE(pw.w().savedConfigCrc, config);
    // A failed import leaves no status message.
    QVERIFY(status(pw).isEmpty());
}

void TestActions::importViewPlacesLayers_data()
{
    // Each row is "enabled;alternate axis;layer", or in the last case two fields with the layer
    // second. The expected columns follow one rule: a number above the highest layer in use opens
    // exactly one new layer, a smaller one reuses that layer, and a negative one stops the walk.
    // For the first row, 0 stays on layer 0, 2 opens layer 1, and 1 then lands on that layer: {0,
    // 1, 1} on two layers.
    QTest::addColumn<QByteArray>("rows");
    QTest::addColumn<QVector<int>>("layerOfGraph");
    QTest::addColumn<int>("layers");
    QTest::newRow("layers 0, 2, 1: two layers") << QByteArray("true;false;0\ntrue;false;2\ntrue;false;1\n") << QVector<int>{0, 1, 1} << 2;
    QTest::newRow("all on layer 1: first layer left empty")
        << QByteArray("true;false;1\ntrue;false;1\ntrue;false;1\n") << QVector<int>{1, 1, 1} << 2;
    QTest::newRow("negative layer in row 3 stops the walk")
        << QByteArray("true;false;1\ntrue;false;2\ntrue;false;-1\n") << QVector<int>{1, 2, 0} << 3;
    QTest::newRow("negative layer in row 1: nothing moves")
        << QByteArray("true;false;-1\ntrue;false;1\ntrue;false;1\n") << QVector<int>{0, 0, 0} << 1;
    QTest::newRow("two fields per row, each large number opens a layer")
        << QByteArray("false;3\nfalse;0\nfalse;3\n") << QVector<int>{1, 0, 2} << 3;
}

void TestActions::importViewPlacesLayers()
{
    QFETCH(QByteArray, rows);
    QFETCH(QVector<int>, layerOfGraph);
    QFETCH(int, layers);
    PlotWindow &pw = *window;
    loadThree(pw);
    // A layer made before the import goes away with it.
    QCPAxisRect *old = pw.w().createAxisRect();
    // Moves graph 0 onto the extra layer and records layer 1 in its row, so the import has to undo
    // a layout made by hand.
    pw.moveToLayer(0, old, 1);
    const QString file = QDir::currentPath() + QStringLiteral("/view.csv");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The real header is written so that only the rows decide the outcome.
    f.write(CodePage::encode(ConfigFile::layoutHeader()) + "\n" + rows);
    f.close();

    DialogScript script;
    script.fileDialog(file);
    trigger(pw, "actionImport_layout");
    QCOMPARE(script.pending(), 0);
    QCustomPlot *plot = pw.plot();
    // The layer made before the import is not counted: the "nothing moves" row ends with a single
    // layer.
    QCOMPARE(plot->axisRectCount(), layers);
    for (int r = 0; r < 3; ++r)
        QCOMPARE(plot->graph(r)->keyAxis()->axisRect(), plot->axisRect(layerOfGraph.at(r)));
    QVERIFY(pw.lowestCarriesTimeLabels());
    // The x-axis sub-grid shows only when a single layer remains.
    QCOMPARE(plot->xAxis->grid()->subGridVisible(), layers == 1);
    // The model holds the layers drawn, not the file's numbers.
    for (int r = 0; r < 3; ++r)
        QCOMPARE(pw.param(r)->layer, layerOfGraph.at(r));
    // A successful view import makes the imported layout the view baseline.
    QCOMPARE(pw.w().savedLayoutCrc, pw.w().calcLayoutSettingsChecksum());
    QCOMPARE(status(pw), QStringLiteral("Настройки вида импортированы: ") + file);
}

void TestActions::importViewKeepsTimeRange()
{
    PlotWindow &pw = *window;
    loadThree(pw);
    pw.plot()->xAxis->setRange(1.25, 2.5);
    const QString file = QDir::currentPath() + QStringLiteral("/view.csv");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The first line "h" is not a valid row; the import succeeds, so it is read as a header
    // whatever its text.
    f.write("h\ntrue;false;0\ntrue;false;1\ntrue;false;1\n");
    f.close();
    pw.child<QCheckBox>("checkAutoscaleX")->setChecked(true);
    pw.child<QCheckBox>("checkAutoscaleY")->setChecked(false);
    DialogScript script;
    script.fileDialog(file);
    // Set again after the autoscale switches were changed, so the range under test is the one in
    // place when the import starts.
    pw.plot()->xAxis->setRange(1.25, 2.5);
    trigger(pw, "actionImport_layout");
    QCOMPARE(script.pending(), 0);
    QCOMPARE(pw.plot()->xAxis->range(), QCPRange(1.25, 2.5));
    // The new layer's time axis takes the same range as the main one.
    QCOMPARE(pw.plot()->axisRect(1)->axis(QCPAxis::atBottom)->range(), QCPRange(1.25, 2.5));
    // The switches get their states back; the new layer's value axis was fitted.
    QVERIFY(pw.child<QCheckBox>("checkAutoscaleX")->isChecked());
    QVERIFY(!pw.child<QCheckBox>("checkAutoscaleY")->isChecked());
    const QCPRange values = pw.plot()->axisRect(1)->axis(QCPAxis::atLeft)->range();
    // Rows 1 and 2 move to layer 1 and span 10..40 and -1..-4, so a fitted value axis has to cover
    // both -4 and 40.
    QVERIFY(values.contains(-4) && values.contains(40));
}

// A graph flagged for the alternate axis is drawn against the right axis of its new layer.
void TestActions::importViewAlternateAxis()
{
    PlotWindow &pw = *window;
    loadThree(pw);
    const QString file = QDir::currentPath() + QStringLiteral("/view.csv");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The second field of the second row is true, which puts that row on the alternate axis of
    // layer 1.
    f.write("h\ntrue;false;0\ntrue;true;1\ntrue;false;1\n");
    f.close();
    DialogScript script;
    script.fileDialog(file);
    trigger(pw, "actionImport_layout");
    QCOMPARE(script.pending(), 0);
    QCPAxisRect *second = pw.plot()->axisRect(1);
    // On the same layer, the flagged graph uses the right axis and the unflagged one the left
    // axis.
    QCOMPARE(pw.plot()->graph(1)->valueAxis(), second->axis(QCPAxis::atRight));
    QCOMPARE(pw.plot()->graph(2)->valueAxis(), second->axis(QCPAxis::atLeft));
    // The model keeps the flag read from the file.
    QVERIFY(pw.param(1)->altAxis);
}

void TestActions::importViewDrawsWhatTheTableSays_data()
{
    // Rows switched off in both windows before anything else happens.
    QTest::addColumn<QVector<int>>("offBefore");
    // Rows selected in both tables; the move by hand acts on them.
    QTest::addColumn<QVector<int>>("selected");
    QTest::addColumn<QByteArray>("view");
    // The same changes by hand: rows switched on, off, onto the alternate axis, and
    // the selected rows moved to a layer (none when -1).
    QTest::addColumn<QVector<int>>("on");
    QTest::addColumn<QVector<int>>("off");
    QTest::addColumn<QVector<int>>("alternate");
    QTest::addColumn<int>("moveTo");
    // The file switches row 1 off and puts rows 1 and 2 on layer 1; by hand that is row 1 switched
    // off and then the selected rows 1 and 2 moved to layer 1.
    QTest::newRow("one hidden, two moved to a new layer")
        << QVector<int>{} << QVector<int>{1, 2} << QByteArray("true;false;0\nfalse;false;1\ntrue;false;1\n")
        << QVector<int>{} << QVector<int>{1} << QVector<int>{} << 1;
    QTest::newRow("a hidden graph alone on a new layer")
        << QVector<int>{} << QVector<int>{1} << QByteArray("true;false;0\nfalse;false;1\ntrue;false;0\n")
        << QVector<int>{} << QVector<int>{1} << QVector<int>{} << 1;
    // The -5 layer moves nothing, so the manual side does no move (-1) and only switches row 1 off
    // and onto the alternate axis.
    QTest::newRow("hidden on the alternate axis, negative layer")
        << QVector<int>{} << QVector<int>{1} << QByteArray("true;false;0\nfalse;true;-5\ntrue;false;1\n")
        << QVector<int>{} << QVector<int>{1} << QVector<int>{1} << -1;
    // Row 0 starts switched off; the file switches it back on and switches row 2 off.
    QTest::newRow("a hidden graph switched on, another off")
        << QVector<int>{0} << QVector<int>{1, 2} << QByteArray("true;false;0\ntrue;false;1\nfalse;false;1\n")
        << QVector<int>{0} << QVector<int>{2} << QVector<int>{} << 1;
}

// After a view import the plot shows what the table says (visibility, layers,
// alternate axes, highlighting, legends), as after the same changes by hand.
void TestActions::importViewDrawsWhatTheTableSays()
{
    QFETCH(QVector<int>, offBefore);
    QFETCH(QVector<int>, selected);
    QFETCH(QByteArray, view);
    QFETCH(QVector<int>, on);
    QFETCH(QVector<int>, off);
    QFETCH(QVector<int>, alternate);
    QFETCH(int, moveTo);
    // A second window that receives the same changes through the table and the move command
    // instead of a file.
    PlotWindow byHand;
    for (PlotWindow *pw : {window.get(), &byHand}) {
        loadThree(*pw);
        // Both windows run with hiding of inactive rows switched on, so the hidden-row column of
        // the picture counts too.
        pw->w().hideInactiveAction->setChecked(true);
        switchRows(*pw, offBefore, DataModel::ColEnabled, false);
        selectTableRows(*pw, selected);
    }

    const QString file = QDir::currentPath() + QStringLiteral("/view.csv");
    QVERIFY(ConfigFile::writeAtomically(file, CodePage::encode(ConfigFile::layoutHeader()) + "\n" + view, nullptr));
    importFile(*window, "actionImport_layout", file);

    // The manual changes run in a fixed order: switch on, switch off, alternate axis, then the
    // move of the selected rows.
    switchRows(byHand, on, DataModel::ColEnabled, true);
    switchRows(byHand, off, DataModel::ColEnabled, false);
    switchRows(byHand, alternate, DataModel::ColAltAxis, true);
    if (moveTo >= 0) {
        DialogScript script;
        // Answers the move command's input dialog with the target layer number.
        script.input(QString::number(moveTo));
        byHand.call("moveGraphs");
        QCOMPARE(script.pending(), 0);
    }
    // Lets events queued by the changes be handled in both windows before the pictures are taken.
    QCoreApplication::processEvents();

    const QStringList imported = plotPicture(*window);
    // The full pictures must match line for line: layers, legends and each row's drawing and table
    // state.
    QCOMPARE(imported, plotPicture(byHand));
    // What the table says: no switched-off graph is drawn or listed.
    for (int r = 0; r < 3; ++r) {
        if (!window->param(r)->enabled)
            QVERIFY2(!window->plot()->graph(r)->visible(), qPrintable(imported.join(QLatin1Char('\n'))));
    }
}

void TestActions::refusedViewKeepsLayers()
{
    PlotWindow &pw = *window;
    loadThree(pw);
    QCPAxisRect *second = pw.w().createAxisRect();
    // Graph 2 sits on a second layer with layer 1 in its row before the import.
    pw.moveToLayer(2, second, 1);
    const quint16 layout = pw.w().savedLayoutCrc;
    const QString file = QDir::currentPath() + QStringLiteral("/bad view.csv");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The rows after the first are malformed (a two-field row with "1;0" and a four-field row),
    // and the import is expected to refuse the whole file.
    f.write("h\ntrue;false;0\n1;0\ntrue;false;1;7\n");
    f.close();
    DialogScript script;
    script.fileDialog(file).messageBox();
    trigger(pw, "actionImport_layout");
    QCOMPARE(script.pending(), 0);
    QCOMPARE(script.seenBoxes(),
             QStringList{QStringLiteral("Ошибка открытия файла|Не удалось импортировать настройки вида из файла ")
                         + file + QStringLiteral(": неверный формат данных")});
    // The refused import leaves the layout made by hand in place: two layers, graph 2 still on the
    // second one, its row still saying 1, and the view baseline unchanged.
    QCOMPARE(pw.plot()->axisRectCount(), 2);
    QCOMPARE(pw.plot()->graph(2)->keyAxis()->axisRect(), second);
    QCOMPARE(pw.param(2)->layer, 1);
    QCOMPARE(pw.w().savedLayoutCrc, layout);
}

// A config import rebuilds the graphs; the layers stay as the user arranged them,
// and the layer column, the view checksum and the screen keep agreeing.
void TestActions::configImportKeepsTheLayers()
{
    PlotWindow &pw = *window;
    // Four rows of two samples each.
    pw.load({{1, 2}, {3, 4}, {5, 6}, {7, 8}});
    const QString view = QDir::currentPath() + QStringLiteral("/view.csv");
    QFile f(view);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Layers 0, 2, 1, 1 are placed as 0, 1, 1, 1 on two layers, and row 1 is also put on the
    // alternate axis.
    f.write("h\ntrue;false;0\ntrue;true;2\ntrue;false;1\ntrue;false;1\n");
    f.close();
    importFile(pw, "actionImport_layout", view);
    QCustomPlot *plot = pw.plot();
    // True when every graph's layer index in the plot equals the layer stored in its row.
    const auto layersAgree = [&] {
        for (int r = 0; r < 4; ++r) {
            if (plot->axisRects().indexOf(plot->graph(r)->keyAxis()->axisRect()) != pw.param(r)->layer)
                return false;
        }
        return true;
    };
    QCOMPARE(plot->axisRectCount(), 2);
    QVERIFY(layersAgree());
    QCOMPARE(pw.w().savedLayoutCrc, pw.w().calcLayoutSettingsChecksum());

    // The user moves row 1 to a layer of its own: a view change.
    pw.child<QTableView>("tableView")->selectionModel()->select(
        pw.model()->index(1, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    DialogScript moveScript;
    moveScript.input(QStringLiteral("2"));
    // Moving the selected row 1 to layer 2 opens a third layer; the move is not saved, so the view
    // checksum differs from the baseline.
    pw.call("moveGraphs");
    QCOMPARE(plot->axisRectCount(), 3);
    const quint16 viewBaseline = pw.w().savedLayoutCrc;
    QVERIFY(viewBaseline != pw.w().calcLayoutSettingsChecksum());

    std::vector<std::unique_ptr<LogParam>> owned;
    QVector<LogParam *> source;
    for (int i = 0; i < 4; ++i) {
        owned.emplace_back(ParamFactory::make(QStringLiteral("C%1").arg(i), {0}));
        source << owned.back().get();
    }
    // The config's own alternate-axis flag for row 1 is checked below against the right axis of
    // that row's layer.
    source.at(1)->altAxis = true;
    const QString config = QDir::currentPath() + QStringLiteral("/config.csv");
    QVERIFY(ConfigFile::writeAtomically(config, ConfigFile::configBytes(source), nullptr));
    importFile(pw, "actionImport_config", config);
    QCOMPARE(plot->graph(1)->name(), QStringLiteral("C1"));
    // The rebuild keeps all three layers and the graphs on them, although the config file carries
    // no layer column.
    QCOMPARE(plot->axisRectCount(), 3);
    QVERIFY(layersAgree());
    QCOMPARE(plot->graph(1)->valueAxis(), plot->graph(1)->keyAxis()->axisRect()->axis(QCPAxis::atRight));
    // The time labels still sit on the lowest layer after the rebuild.
    QVERIFY(pw.lowestCarriesTimeLabels());
    // The move before the import still counts as a change of the view at closing.
    QCOMPARE(pw.w().savedLayoutCrc, viewBaseline);
    QVERIFY(pw.w().savedLayoutCrc != pw.w().calcLayoutSettingsChecksum());
}

// Choosing a dictionary neither rebuilds the graphs nor warns about an empty table.
void TestActions::setDictionaryTouchesOnlyTheLabel()
{
    PlotWindow &pw = *window;
    // The label is expected to show the name before its first dot: words.v2.txt gives "words".
    const QString path = QDir::currentPath() + QStringLiteral("/Dictionaries/words.v2.txt");
    // Two names with CRLF line ends; writing under the Dictionaries subfolder has to succeed.
    QVERIFY(ConfigFile::writeAtomically(path, QByteArray("Ток\r\nНапряжение\r\n"), nullptr));
    const QString label = pw.w().dictionaryLabel->text();

    DialogScript script;
    script.fileDialog(path);
    trigger(pw, "actionSet_dictionary");
    QCOMPARE(script.pending(), 0);
    QVERIFY(script.seenBoxes().isEmpty());
    // No modal dialog is left open after the action.
    QVERIFY(!QApplication::activeModalWidget());
    // The chosen file is not stored in the settings.
    QCOMPARE(Settings::instance()->value(Settings::LastDictionary).toString(), QString());
    if (pw.w().delegate->dictionary.isEmpty()) {
        // A delegate that loaded nothing has said so itself; the label stays.
        QCOMPARE(pw.w().dictionaryLabel->text(), label);
    } else {
        QCOMPARE(pw.w().dictionaryLabel->text(), QStringLiteral("Файл словаря: words"));
    }

    // With data loaded, the graphs stay as they are (no rebuild).
    loadThree(pw);
    QCPGraph *graph = pw.plot()->graph(0);
    pw.plot()->xAxis->setRange(1.5, 2.5);
    // The same script takes a new answer once the first has been used.
    script.fileDialog(path);
    trigger(pw, "actionSet_dictionary");
    QCOMPARE(script.pending(), 0);
    QCOMPARE(pw.plot()->graph(0), graph);
    // A rebuild would have replaced the graph or reset the x range; both stay as they were.
    QCOMPARE(pw.plot()->xAxis->range(), QCPRange(1.5, 2.5));
}

void TestActions::editDictionaryOpensEditor()
{
    PlotWindow &pw = *window;
    const QString path = QDir::currentPath() + QStringLiteral("/Dictionaries/words.txt");
    // The file has to exist for the edit action to open it.
    QVERIFY(ConfigFile::writeAtomically(path, QByteArray("A\r\n"), nullptr));
    DialogScript script;
    script.fileDialog(path);
    trigger(pw, "actionEdit_dictionary");
    QCOMPARE(script.pending(), 0);
    // The editor is asked to open exactly the chosen file, once.
    QCOMPARE(edited, QStringList{path});
    // No rebuild, so no warning about the empty table either.
    QVERIFY(script.seenBoxes().isEmpty());
    QVERIFY(!QApplication::activeModalWidget());
}

void TestActions::createDictionaryWritesNames()
{
    PlotWindow &pw = *window;
    loadThree(pw);
    // After the rename the names are P1, Ток and P3; the file is expected to hold them sorted (P1,
    // P3, Ток), not in row order.
    pw.param(1)->name = QStringLiteral("Ток");
    const QString path = QDir::currentPath() + QStringLiteral("/Dictionaries/made.txt");
    DialogScript script;
    script.fileDialog(path);
    trigger(pw, "actionCreate_dictionary");
    QCOMPARE(script.pending(), 0);
    QCOMPARE(ConfigFile::readDictionary(TestWorkDir::read(path)),
             (QStringList{QStringLiteral("P1"), QStringLiteral("P3"), QStringLiteral("Ток")}));
    // After writing, the new dictionary is opened in the editor.
    QCOMPARE(edited, QStringList{path});
}

VORANTIX_TEST_MAIN(TestActions)
#include "tst_actions.moc"
