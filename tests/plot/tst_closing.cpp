/*
 * Drives the plot window's autosave timer and its close sequence with scripted dialogs.
 * DialogScript answers, in order, the message boxes, file dialogs and interval dialog the window
 * opens, and records the boxes it saw as title|text. The tests compare those records with the
 * expected questions, check which files appeared in the working directory and read the status bar.
 * Autosave ticks are sent as hand-made QTimerEvents carrying the window's autosave timer id,
 * instead of waiting out the interval. tryClose flushes deferred deletions after each close, so
 * anything the close deleted is gone before the checks.
 */
#include "dialogscript.h"
#include "plotwindow.h"
#include "testapp.h"

#include "converter/csdconvert.h"
#include "data/configentry.h"
#include "data/settings.h"
#include "files/configfile.h"

#include <QAbstractEventDispatcher>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QStatusBar>
#include <QTimer>
#include <QTimerEvent>

#include <memory>

namespace {

// Answers the autosave interval dialog: enters the minutes and presses a button.
DialogScript::Answer answerInterval(int minutes, const QString &button, QStringList *seen = nullptr)
{
    // Returns false for any widget that is not a dialog holding a spin box, and true once it has
    // handled one.
    return [=](QWidget *w) {
        auto *dialog = qobject_cast<QDialog *>(w);
        auto *spin = dialog ? dialog->findChild<QSpinBox *>() : nullptr;
        if (!spin)
            return false;
        if (seen) {
            // Records the label, current value, suffix, tooltip, range and every button text
            // before the value is changed, so seen shows the dialog as it opened.
            auto *label = dialog->findChild<QLabel *>();
            *seen = QStringList{label ? label->text() : QString(), QString::number(spin->value()), spin->suffix(),
                                spin->toolTip(), QString::number(spin->minimum()), QString::number(spin->maximum())};
            for (QAbstractButton *b : dialog->findChild<QDialogButtonBox *>()->buttons())
                *seen << b->text();
        }
        spin->setValue(minutes);
        for (QAbstractButton *b : dialog->findChild<QDialogButtonBox *>()->buttons()) {
            if (b->text() == button) {
                b->click();
                return true;
            }
        }
        // No button carries that text: the dialog is rejected, yet the answer still reports it as
        // handled.
        dialog->reject();
        return true;
    };
}

} // namespace

// Autosave at its interval and the questions of closing.
class TestClosing : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void intervalDialog_data();
    void intervalDialog();
    void autosaveTick_data();
    void autosaveTick();
    void foreignTimerWritesNothing();
    void failingAutosaveBoxOncePerTarget();

    void changeDetection();
    void closeQuestions_data();
    void closeQuestions();
    void failedExportAsksAgain();

    void busyConverterQuestion_data();
    void busyConverterQuestion();
    void closeDuringWaitIsRefused();

private:
    QString status() { return window->child<QStatusBar>("statusbar")->currentMessage(); }
    QString autosave() { return QDir::currentPath() + QStringLiteral("/autosave.csv"); }
    void loadThree() { window->load({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}); }
    // Runs a close with the window's own event and tells whether it was accepted.
    bool tryClose()
    {
        const bool closed = window->w().close();
        // Flushing deferred deletes here lets callers see objects the close removed, such as the
        // converter.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return closed;
    }
    std::unique_ptr<PlotWindow> window;
};

void TestClosing::init()
{
    window.reset(new PlotWindow);
    // An empty last file sends autosaves to the working directory, which the tests check through
    // autosave().
    Settings::instance()->setValue(Settings::LastFile, QString());
}

void TestClosing::cleanup()
{
    window.reset();
    // Runs the deletions the window's destruction posted, so they do not reach the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestClosing::intervalDialog_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("changes");
    // Each row gives the start value, the chosen value, the button pressed and whether the stored
    // setting changes. Choosing the same value counts as no change and keeps the old timer id.
    QTest::newRow("5 to 0 stops autosave") << 5 << 0 << "Принять" << true;
    QTest::newRow("0 to 5 starts it") << 0 << 5 << "Принять" << true;
    QTest::newRow("5 to 12 restarts it") << 5 << 12 << "Принять" << true;
    QTest::newRow("unchanged value") << 5 << 5 << "Принять" << false;
    QTest::newRow("cancelled") << 5 << 12 << "Отмена" << false;
}

void TestClosing::intervalDialog()
{
    QFETCH(int, before);
    QFETCH(int, chosen);
    QFETCH(QString, button);
    QFETCH(bool, changes);
    MainWindow &w = window->w();
    if (before != 5) {
        // A fresh window starts with the default of 5 minutes; bring it to the start value.
        DialogScript first;
        first.add(answerInterval(before, QStringLiteral("Принять")));
        window->call("on_actionChange_interval_autosave_triggered");
        QCOMPARE(first.pending(), 0);
        // The first change writes a status message; clearing it lets the empty-status check below
        // see only the second dialog.
        window->child<QStatusBar>("statusbar")->clearMessage();
    }
    // A running autosave shows as a nonzero timer id; 0 minutes means no timer.
    QCOMPARE(w.autosaveTimerId != 0, before != 0);
    const int oldId = w.autosaveTimerId;

    QStringList seen;
    DialogScript script;
    script.add(answerInterval(chosen, button, &seen));
    window->call("on_actionChange_interval_autosave_triggered");
    QCOMPARE(script.pending(), 0);
    QCOMPARE(seen, (QStringList{"Укажите интервал: ", QString::number(before), " мин.", "0 - автосохранение выкл", "0",
                                "60", "Принять", "Отмена"}));
    const int expected = changes ? chosen : before;
    QCOMPARE(Settings::instance()->value(Settings::IntervalAutosave).toInt(), expected);
    QCOMPARE(w.autosaveTimerId != 0, expected != 0);
    if (changes) {
        QCOMPARE(status(), QStringLiteral("Интервал автосохранения изменен. Новый интервал - %1 мин").arg(chosen));
    } else {
        QVERIFY(status().isEmpty());
        QCOMPARE(w.autosaveTimerId, oldId);
    }
    // At most one autosave timer runs, with the interval in minutes.
    QList<int> autosaveTimers;
    for (const QAbstractEventDispatcher::TimerInfo &t : QAbstractEventDispatcher::instance()->registeredTimers(&w)) {
        // Any timer of the window whose interval is a whole number of minutes is taken for an
        // autosave timer; 12 minutes gives 720000 ms.
        if (t.interval % 60000 == 0) {
            autosaveTimers << t.timerId;
            QCOMPARE(t.interval, expected * 60000);
            QVERIFY(t.timerType != Qt::PreciseTimer);
        }
    }
    // Only the current id remains, so a restart leaves no older minute timer behind.
    QCOMPARE(autosaveTimers, expected ? QList<int>{w.autosaveTimerId} : QList<int>{});
}

void TestClosing::autosaveTick_data()
{
    QTest::addColumn<bool>("withLastFile");
    QTest::newRow("beside the last data file") << true;
    QTest::newRow("no last data file: working directory") << false;
}

// A tick of the autosave timer writes the config to "autosave.csv".
void TestClosing::autosaveTick()
{
    QFETCH(bool, withLastFile);
    loadThree();
    // A renamed row gives the written config a value to recognise, and moves the config checksum
    // off its baseline.
    window->param(1)->name = QStringLiteral("Ток");
    TestWorkDir logs;
    QString folder = QDir::currentPath();
    if (withLastFile) {
        QDir(logs.path()).mkpath(QStringLiteral("run"));
        folder = logs.filePath(QStringLiteral("run"));
        Settings::instance()->setValue(Settings::LastFile, folder + QStringLiteral("/data.csv"));
    }
    const QString target = folder + QStringLiteral("/autosave.csv");
    // The event carries the autosave timer id, so the window handles it as a tick at once.
    QTimerEvent tick(window->w().autosaveTimerId);
    QVERIFY(window->w().autosaveTimerId != 0);
    QCoreApplication::sendEvent(&window->w(), &tick);

    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // readConfig hands back entries on the heap, which the test deletes after reading.
    const QVector<ConfigEntry *> entries = ConfigFile::readConfig(file);
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries.at(1)->name, QStringLiteral("Ток"));
    qDeleteAll(entries);
    QCOMPARE(status(), QStringLiteral("Автосохранение настроек: ") + target);
    // An autosave stores no setting and sets no baseline.
    QCOMPARE(Settings::instance()->value(Settings::LastConfig).toString(), QString());
    // Still differs after the rename, because the autosave left savedConfigCrc as it was.
    QVERIFY(window->w().savedConfigCrc != window->w().calcParamChecksum());
}

void TestClosing::foreignTimerWritesNothing()
{
    loadThree();
    // An id other than the autosave one: the window writes no file for it.
    QTimerEvent tick(window->w().autosaveTimerId + 1000);
    QCoreApplication::sendEvent(&window->w(), &tick);
    QVERIFY(!QFile::exists(autosave()));
}

// An autosave that cannot be written shows its box once per target; its next
// failures go to the status bar, until a save succeeds or the target changes.
void TestClosing::failingAutosaveBoxOncePerTarget()
{
    loadThree();
    TestWorkDir logs;
    QDir(logs.path()).mkpath(QStringLiteral("run"));
    const auto target = [&](const QString &folder) {
        // Points the last file into folder and returns where the autosave will go. Only run is
        // created, so missing and other fail.
        Settings::instance()->setValue(Settings::LastFile, logs.filePath(folder + QStringLiteral("/data.csv")));
        return logs.filePath(folder + QStringLiteral("/autosave.csv"));
    };
    const auto failure = [](const QString &path) {
        return QStringLiteral("Не удалось сохранить файл %1: файл или папка не найдены").arg(path);
    };
    DialogScript script;
    // Three boxes are expected over the whole test: missing, other, and other again after a
    // success.
    for (int i = 0; i < 3; ++i)
        script.messageBox();
    const auto tick = [&] {
        QTimerEvent event(window->w().autosaveTimerId);
        QCoreApplication::sendEvent(&window->w(), &event);
        // Returns how many boxes have been seen so far, so each call shows whether this tick
        // opened one.
        return script.seenBoxes().size();
    };
    const QString missing = target(QStringLiteral("missing"));
    QCOMPARE(tick(), 1);
    QCOMPARE(script.seenBoxes().value(0), QStringLiteral("Ошибка открытия файла|") + failure(missing));
    // Same failing target: the count stays at 1 and the message goes to the status bar instead.
    QCOMPARE(tick(), 1);
    QCOMPARE(status(), failure(missing));
    QCOMPARE(tick(), 1);
    // Another target that fails has its own box.
    const QString other = target(QStringLiteral("other"));
    QCOMPARE(tick(), 2);
    QCOMPARE(script.seenBoxes().value(1), QStringLiteral("Ошибка открытия файла|") + failure(other));
    // After a save that succeeds, a failure is shown in a box again.
    const QString written = target(QStringLiteral("run"));
    QCOMPARE(tick(), 2);
    QCOMPARE(status(), QStringLiteral("Автосохранение настроек: ") + written);
    // Back to a failing target after a success: it gets a box again, the third.
    target(QStringLiteral("other"));
    QCOMPARE(tick(), 3);
    QVERIFY(window->w().autosaveTimerId != 0);
}

// A table edit counts as a change of the config until the config is exported.
void TestClosing::changeDetection()
{
    loadThree();
    MainWindow &w = window->w();
    // Loading sets the baseline, so a fresh load has no unsaved change.
    QCOMPARE(w.savedConfigCrc, w.calcParamChecksum());
    DataModel *model = window->model();
    // An edit through the model, as the table makes it, renames row 1. Only the config checksum
    // moves; the view one stays on its baseline.
    QVERIFY(model->setData(model->index(1, DataModel::ColName), QStringLiteral("Ток")));
    QVERIFY(w.savedConfigCrc != w.calcParamChecksum());
    QCOMPARE(w.savedLayoutCrc, w.calcLayoutSettingsChecksum());

    DialogScript script;
    script.fileDialog(QDir::currentPath() + QStringLiteral("/cfg.csv"));
    // The export writes the cfg.csv chosen in the file dialog and resets the config baseline.
    window->call("on_actionExport_config_triggered");
    QCOMPARE(script.pending(), 0);
    QCOMPARE(w.savedConfigCrc, w.calcParamChecksum());
    // Closing now asks nothing.
    QVERIFY(tryClose());
    QVERIFY(script.seenBoxes().isEmpty());
}

void TestClosing::closeQuestions_data()
{
    QTest::addColumn<bool>("rename");
    QTest::addColumn<bool>("move");
    QTest::addColumn<QStringList>("answers"); // per box: "yes", "no", "cancel", "yes, cancel file"
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QStringList>("written");

    // Boxes are recorded as title|text; when both are asked, the config question comes before the
    // view question.
    const QString config = QStringLiteral("Сохранение конфига|Настройки были изменены,\nжелаете сохранить текущие настройки?");
    const QString view =
        QStringLiteral("Сохранение настроек вида|Настройки были изменены,\nжелаете сохранить текущие настройки?");
    QTest::newRow("right after loading: no question") << false << false << QStringList{} << QStringList{} << true
                                                      << QStringList{};
    QTest::newRow("rename, cancel: stays") << true << false << QStringList{"cancel"} << QStringList{config} << false
                                           << QStringList{};
    QTest::newRow("rename, no: closes") << true << false << QStringList{"no"} << QStringList{config} << true
                                        << QStringList{};
    QTest::newRow("rename, yes: exports and closes") << true << false << QStringList{"yes"} << QStringList{config}
                                                     << true << QStringList{"config.csv"};
    QTest::newRow("rename, yes, file dialog cancelled: closes")
        << true << false << QStringList{"yes, cancel file"} << QStringList{config} << true << QStringList{};
    QTest::newRow("move, cancel: stays") << false << true << QStringList{"cancel"} << QStringList{view} << false
                                         << QStringList{};
    QTest::newRow("move, yes: exports and closes") << false << true << QStringList{"yes"} << QStringList{view} << true
                                                   << QStringList{"view.csv"};
    QTest::newRow("both: config first, then view") << true << true << QStringList{"yes", "yes"}
                                                   << QStringList{config, view} << true
                                                   << QStringList{"config.csv", "view.csv"};
    QTest::newRow("both, no then cancel: stays") << true << true << QStringList{"no", "cancel"}
                                                 << QStringList{config, view} << false << QStringList{};
    QTest::newRow("both, cancel at the first: no second question")
        << true << true << QStringList{"cancel"} << QStringList{config} << false << QStringList{};
}

void TestClosing::closeQuestions()
{
    QFETCH(bool, rename);
    QFETCH(bool, move);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, boxes);
    QFETCH(bool, closes);
    QFETCH(QStringList, written);
    loadThree();
    if (rename)
        window->param(0)->name = QStringLiteral("renamed");
    // Moving a parameter onto a new axis rect changes the layout checksum only.
    if (move)
        window->moveToLayer(2, window->w().createAxisRect(), 1);

    DialogScript script;
    int box = 0;
    for (const QString &answer : answers) {
        // The first box is the config question when rename is set; every other box is the view
        // question. Each yes is followed by a file dialog for its export.
        const QString file = box == 0 && rename ? QStringLiteral("config.csv") : QStringLiteral("view.csv");
        ++box;
        if (answer == QLatin1String("cancel")) {
            script.messageBox(QMessageBox::Cancel);
        } else if (answer == QLatin1String("no")) {
            script.messageBox(QMessageBox::No);
        } else {
            script.messageBox(QMessageBox::Yes);
            // An empty path answers the file dialog as cancelled; per the data rows, the close
            // then goes ahead with nothing written.
            script.fileDialog(answer == QLatin1String("yes") ? QDir::currentPath() + QLatin1Char('/') + file
                                                             : QString());
        }
    }
    QCOMPARE(tryClose(), closes);
    QCOMPARE(script.pending(), 0);
    QCOMPARE(script.seenBoxes(), boxes);
    // The autosave is written before any question, also when the close is cancelled.
    QVERIFY(QFile::exists(autosave()));
    for (const QString &name : {QStringLiteral("config.csv"), QStringLiteral("view.csv")})
        QCOMPARE(QFile::exists(QDir::currentPath() + QLatin1Char('/') + name), written.contains(name));
    // A close that goes through deletes the converter; one that stays keeps it.
    QCOMPARE(window->w().converter == nullptr, closes);
    if (!closes) {
        // The baselines stay, so the next close asks again.
        DialogScript again;
        // Cancel keeps the window open, and the first box must match the one asked before.
        again.messageBox(QMessageBox::Cancel);
        QVERIFY(!tryClose());
        QCOMPARE(again.seenBoxes().value(0), boxes.value(0));
    }
}

// An export that fails leaves the question for the next close.
void TestClosing::failedExportAsksAgain()
{
    loadThree();
    window->param(0)->name = QStringLiteral("renamed");
    DialogScript script;
    script.messageBox(QMessageBox::Yes)
        .fileDialog(QDir::currentPath() + QStringLiteral("/missing/config.csv"))
        .messageBox(QMessageBox::Ok);
    // The queued answers are Yes, a path into a folder that does not exist, and Ok for the error
    // box. The close still goes ahead after the failed export.
    QVERIFY(tryClose());
    QCOMPARE(script.pending(), 0);
    QVERIFY(script.seenBoxes().value(1).startsWith(QStringLiteral("Ошибка открытия файла|")));
    // The failed export did not reset the baseline, so the config still reads as changed.
    QVERIFY(window->w().savedConfigCrc != window->w().calcParamChecksum());
}

void TestClosing::busyConverterQuestion_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("endsAtOnce");
    QTest::addColumn<bool>("closes");
    QTest::newRow("no: stays, the run goes on") << "no" << false << false;
    QTest::newRow("box closed: stays") << "escape" << false << false;
    QTest::newRow("yes: waits for the run to end, then closes") << "yes" << false << true;
    QTest::newRow("yes, the run ended before the wait") << "yes" << true << true;
}

void TestClosing::busyConverterQuestion()
{
    QFETCH(QString, answer);
    QFETCH(bool, endsAtOnce);
    QFETCH(bool, closes);
    loadThree();
    // A renamed row makes the config question follow the converter question once the close
    // proceeds.
    window->param(0)->name = QStringLiteral("renamed");
    CsdConvert *converter = window->w().converter;
    converter->show();
    // busy is set by hand; no conversion is started.
    converter->busy = true;
    QSignalSpy finished(converter, &CsdConvert::runFinished);

    // Stands in for a run that sees the stop flag after its current panel.
    bool stopSeen = false;
    // Every 30 ms the timer polls stopRequested. Once it is set, the timer clears busy, emits
    // runFinished and stops polling.
    QTimer run;
    run.setInterval(30);
    connect(&run, &QTimer::timeout, converter, [&] {
        if (!converter->stopRequested)
            return;
        stopSeen = true;
        converter->busy = false;
        emit converter->runFinished();
        run.stop();
    });
    run.start();

    QString question;
    bool stopAtQuestions = false;
    DialogScript script;
    // Matches only the converter's box, by its title, records its text and buttons, then answers
    // as the data row says.
    script.add([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (!box || box->windowTitle() != QStringLiteral("Конвертор csd"))
            return false;
        question = box->text() + QLatin1Char('|') + QString::number(int(box->standardButtons()));
        if (answer == QLatin1String("yes")) {
            // Ending the run before Yes leaves the close nothing to wait for, so runFinished never
            // fires and the poll never sees the stop flag.
            if (endsAtOnce) {
                converter->busy = false;
                run.stop();
            }
            box->button(QMessageBox::Yes)->click();
        } else if (answer == QLatin1String("no")) {
            box->button(QMessageBox::No)->click();
        } else {
            box->reject();
        }
        return true;
    });
    if (closes) {
        // The config question follows once the run has ended.
        script.add([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            if (!box)
                return false;
            // Taken at the config question: by then the stop was requested, the run was over and
            // the converter was hidden.
            stopAtQuestions = converter->stopRequested && !converter->busy && !converter->isVisible();
            // No skips the export, so the close finishes.
            box->button(QMessageBox::No)->click();
            return true;
        });
    }

    // Becomes null if the close deletes the converter.
    QPointer<CsdConvert> watched(converter);
    QCOMPARE(tryClose(), closes);
    QCOMPARE(script.pending(), 0);
    QCOMPARE(question, QStringLiteral("Прервать процесс?|") + QString::number(int(QMessageBox::Yes | QMessageBox::No)));
    if (closes) {
        QVERIFY(stopAtQuestions);
        QCOMPARE(stopSeen, !endsAtOnce);
        QCOMPARE(finished.count(), endsAtOnce ? 0 : 1);
        QVERIFY(!watched);
        QVERIFY(QFile::exists(autosave()));
    } else {
        // Refused: the converter keeps running and stays visible, and no autosave exists. So the
        // autosave comes only after this question is answered.
        QVERIFY(!converter->stopRequested);
        QVERIFY(converter->busy);
        QVERIFY(converter->isVisible());
        QVERIFY(!QFile::exists(autosave()));
        QCOMPARE(window->w().converter, converter);
        // Ends the polled run so cleanup destroys a window whose converter is idle.
        run.stop();
        converter->busy = false;
    }
}

// While a close waits for the run, a second close asks nothing.
void TestClosing::closeDuringWaitIsRefused()
{
    loadThree();
    CsdConvert *converter = window->w().converter;
    converter->busy = true;
    bool secondClose = true;
    int questions = 0;
    DialogScript script;
    script.add([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (!box)
            return false;
        ++questions;
        box->button(QMessageBox::Yes)->click();
        // 50 ms after Yes, while the window waits for the run, a second close is tried, and then
        // the run ends.
        QTimer::singleShot(50, converter, [&] {
            secondClose = window->w().close();
            converter->busy = false;
            emit converter->runFinished();
        });
        return true;
    });
    QVERIFY(tryClose());
    // The second close's return value is not checked; the test checks only that no second question
    // appeared.
    Q_UNUSED(secondClose);
    QCOMPARE(questions, 1);
    // The converter is gone once the first close completes.
    QVERIFY(!window->w().converter);
}

VORANTIX_TEST_MAIN(TestClosing)
#include "tst_closing.moc"
