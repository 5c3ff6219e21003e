/*
 * Each case builds a fresh ConverterWindow, writes its inputs into a TestWorkDir with the
 * ConverterFiles helpers, and has a DialogScript answer or record the message boxes and folder
 * dialogs the window opens. The checks cover the idle window, its button icons, the output-name
 * preview, refusals at Start, the panel count, dictionary loading, and the reports and progress
 * labels after a run. Boxes are compared as "title|text" strings in the window's Russian wording.
 * Read failures are injected by replacing the window's inputFile hook with one that returns a
 * FailingFile.
 */
#include "converter/csdconvert.h"
#include "converter/oscilloscopekit.h"

#include "converterfiles.h"
#include "converterwindow.h"
#include "dialogscript.h"
#include "failingfile.h"
#include "iconrenditions.h"
#include "testapp.h"
#include "testworkdir.h"

#include <QCompleter>
#include <QGroupBox>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QtTest>

using namespace ConverterFiles;

class TestCsdConvert : public QObject
{
    Q_OBJECT
private slots:
    void newWindowIsIdleWithOnePanel();
    void buttonIconsComeFromTheSmallRenditions();
    void previewOfOutputNames_data();
    void previewOfOutputNames();
    void startRefusals_data();
    void startRefusals();
    void cancelledFolderDialogEmptiesTheResultFolder();
    void panelsFollowTheNumberOfOscilloscopes();
    void dictionaryIsReadOnceAndClearedPanelsWaitForAnotherFile();
    void dictionaryOfEmptyLinesChangesNoPanel();
    void unreadableDictionaryIsReported();
    void dictionaryReadErrorChangesNothing();
    void closeHidesTheWindow();
    void longReportsScrollInABoxThatFitsTheScreen_data();
    void longReportsScrollInABoxThatFitsTheScreen();
    void filesThatFailAreNotCountedAsDone_data();
    void filesThatFailAreNotCountedAsDone();
};

// A window that is only constructed is not yet shown: it has one panel, progress at 0 of 0 and
// both progress bars disabled.
void TestCsdConvert::newWindowIsIdleWithOnePanel()
{
    ConverterWindow c;
    QCOMPARE(c.window.windowTitle(), QStringLiteral("CsdConvert"));
    QVERIFY(!c.window.isVisible());
    QVERIFY(!c.window.busy);
    QVERIFY(!c.window.stopRequested);
    QCOMPARE(c.window.kits.size(), 1);
    QCOMPARE(c.kit(0)->findChild<QGroupBox *>(QStringLiteral("gridGroupBox"))->title(),
             QStringLiteral("Oscilloscope#1"));
    QCOMPARE(c.label("fileNameLabel"), QStringLiteral("XXXX.csd"));
    QCOMPARE(c.label("ConvertProgressLabel"), QStringLiteral("Обработано файлов: 0 из 0"));
    QCOMPARE(c.label("OscProgressLabel"), QStringLiteral("Текущий осциллограф: -"));
    QVERIFY(!c.child<QProgressBar>("ConvertProgressBar")->isEnabled());
    QVERIFY(!c.child<QProgressBar>("OscProgressBar")->isEnabled());
    QVERIFY(c.child<QProgressBar>("OscProgressBar")->styleSheet().contains(QStringLiteral("#2196f3")));
}

// The window is built with the main window, so its buttons must not decode the
// 800 x 800 images: each icon holds only the renditions of the menu sizes.
void TestCsdConvert::buttonIconsComeFromTheSmallRenditions()
{
    ConverterWindow c;
    // Each button is found by name under its owner, the window or its first panel, and paired with
    // the icon name that IconRenditions checks it against.
    const struct {
        QWidget *owner;
        const char *button;
        const char *icon;
    } buttons[] = {{&c.window, "buttonLoadDictionary", "hand"},
                   {&c.window, "buttonClearDictionary", "delete"},
                   {c.kit(0), "selectFiles", "open"},
                   {c.kit(0), "clearSelectedFiles", "delete"}};
    for (const auto &b : buttons) {
        const QIcon icon = b.owner->findChild<QPushButton *>(QString::fromLatin1(b.button))->icon();
        // The list is compared in order, so the icon must hold exactly these four sizes and no
        // larger one.
        QCOMPARE(icon.availableSizes(), (QList<QSize>{{16, 16}, {20, 20}, {24, 24}, {32, 32}}));
        // An empty result means every size matched; any other text goes into the failure message.
        const QString mismatch = IconRenditions::mismatchAtAnySize(icon, QString::fromLatin1(b.icon));
        QVERIFY2(mismatch.isEmpty(), qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(b.button), mismatch)));
    }
}

void TestCsdConvert::previewOfOutputNames_data()
{
    QTest::addColumn<QString>("pre");
    QTest::addColumn<QString>("post");
    QTest::addColumn<QString>("preview");
    // Underscores join only the parts present: "ab" and "cd" around XXXX give "ab_XXXX_cd.csd",
    // and with neither part the name is just "XXXX.csd".
    QTest::newRow("both") << "ab" << "cd" << "ab_XXXX_cd.csd";
    QTest::newRow("none") << "" << "" << "XXXX.csd";
    QTest::newRow("post only") << "" << "cd" << "XXXX_cd.csd";
    QTest::newRow("pre only") << "ab" << "" << "ab_XXXX.csd";
}

void TestCsdConvert::previewOfOutputNames()
{
    QFETCH(QString, pre);
    QFETCH(QString, post);
    QFETCH(QString, preview);
    ConverterWindow c;
    // Non-empty parts are set first, so that every row, "none" included, has to change the label
    // and both fields instead of matching a new window's defaults.
    c.setResult(QString(), QStringLiteral("zz"), QStringLiteral("yy"));
    c.setResult(QString(), pre, post);
    QCOMPARE(c.label("fileNameLabel"), preview);
    QCOMPARE(c.window.preName, pre);
    QCOMPARE(c.window.postName, post);
}

void TestCsdConvert::startRefusals_data()
{
    QTest::addColumn<bool>("withFolder");
    QTest::addColumn<int>("panelsWithFiles");
    QTest::addColumn<QString>("box");
    // The folder is asked for first, whatever the panels hold.
    QTest::newRow("no folder, no files") << false << 0 << "Ошибка|Сначала укажите директорию для результата работы конвертора";
    QTest::newRow("no folder, files") << false << 2 << "Ошибка|Сначала укажите директорию для результата работы конвертора";
    // The folder is set and two panels exist, but only the first has files, so the refusal names
    // the panels.
    QTest::newRow("second panel without files") << true << 1 << "Ошибка|Сначала укажите файлы для каждого осциллографа";
}

void TestCsdConvert::startRefusals()
{
    QFETCH(bool, withFolder);
    QFETCH(int, panelsWithFiles);
    QFETCH(QString, box);
    ConverterWindow c;
    c.setPanels(2);
    for (int i = 0; i < panelsWithFiles; ++i)
        c.setKit(i, {QStringLiteral("/in/a.csv")}, 0, 4);
    if (withFolder)
        c.setResult(QStringLiteral("/out"));
    DialogScript script;
    script.messageBox();
    c.start();
    QCOMPARE(script.seenBoxes(), QStringList{box});
    // A refused Start leaves the window idle and ends no run.
    QVERIFY(!c.window.busy);
    QCOMPARE(c.finishedRuns, 0);
}

void TestCsdConvert::cancelledFolderDialogEmptiesTheResultFolder()
{
    TestWorkDir work;
    ConverterWindow c;
    DialogScript script;
    // The next folder dialog is answered with this folder; answering with QString() below stands
    // for a cancelled dialog.
    script.fileDialog(work.path());
    c.call("on_selectPathToResult_clicked");
    // Compared as QDir, so two spellings of the same folder still match.
    QCOMPARE(QDir(c.window.resultDir), QDir(work.path()));
    QCOMPARE(c.child<QLineEdit>("resultDirLine")->text(), c.window.resultDir);
    script.fileDialog(QString());
    c.call("on_selectPathToResult_clicked");
    QCOMPARE(c.window.resultDir, QString());
    QCOMPARE(c.child<QLineEdit>("resultDirLine")->text(), QString());

    // With the folder emptied by the cancel, a panel with files still gets the folder refusal.
    c.setKit(0, {QStringLiteral("/in/a.csv")}, 0, 4);
    script.messageBox();
    c.start();
    QCOMPARE(script.seenBoxes().value(0),
             QStringLiteral("Ошибка|Сначала укажите директорию для результата работы конвертора"));
}

void TestCsdConvert::panelsFollowTheNumberOfOscilloscopes()
{
    ConverterWindow c;
    // QPointer turns null when its panel is deleted: the first panel must survive growing to three
    // and shrinking to one, while the third must be destroyed.
    QPointer<OscilloscopeKit> first = c.kit(0);
    c.setPanels(3);
    QCOMPARE(c.window.kits.size(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(c.kit(i)->findChild<QGroupBox *>(QStringLiteral("gridGroupBox"))->title(),
                 QStringLiteral("Oscilloscope#%1").arg(i + 1));
    QPointer<OscilloscopeKit> third = c.kit(2);
    c.setPanels(1);
    QCOMPARE(c.window.kits.size(), 1);
    QVERIFY(third.isNull());
    QCOMPARE(c.kit(0), first.data());
}

void TestCsdConvert::dictionaryIsReadOnceAndClearedPanelsWaitForAnotherFile()
{
    TestWorkDir work;
    // CR LF endings and the blank line are dropped; the words come out in sorted order.
    const QString dictionary = work.write(QStringLiteral("names.txt"), "zeta\r\nAlpha\r\n\r\nbeta\r\n");
    const QString other = work.write(QStringLiteral("other.txt"), "omega\n");
    ConverterWindow c;
    c.setPanels(2);
    c.window.loadDictionary(dictionary);
    QCOMPARE(c.window.dictionaryLines, (QStringList{"Alpha", "beta", "zeta"}));
    QCOMPARE(c.window.dictionaryPath, dictionary);
    QVERIFY(c.kit(0)->completer && c.kit(1)->completer);
    // Each panel's name box gets the three words.
    QCOMPARE(c.kit(1)->nameBoxes[0]->count(), 3);

    // A panel added later starts without a dictionary.
    c.setPanels(3);
    QVERIFY(!c.kit(2)->completer);

    // After clearing, loading the same file again brings no completer back, while a different file
    // gives one to every panel, the third included.
    c.call("on_buttonClearDictionary_clicked");
    QVERIFY(!c.kit(0)->completer && !c.kit(1)->completer);
    c.window.loadDictionary(dictionary);
    QVERIFY(!c.kit(0)->completer);
    c.window.loadDictionary(other);
    QVERIFY(c.kit(0)->completer && c.kit(2)->completer);
    // The third panel's box now holds only "omega".
    QCOMPARE(c.kit(2)->nameBoxes[0]->count(), 1);
}

void TestCsdConvert::dictionaryOfEmptyLinesChangesNoPanel()
{
    TestWorkDir work;
    const QString words = work.write(QStringLiteral("words.txt"), "one\ntwo\n");
    // A file of only empty lines is recorded as the dictionary and leaves dictionaryLines empty,
    // but the panels keep the completer and the two words from before.
    const QString blank = work.write(QStringLiteral("blank.txt"), "\r\n\r\n\n");
    ConverterWindow c;
    c.window.loadDictionary(words);
    QCompleter *before = c.kit(0)->completer;
    c.window.loadDictionary(blank);
    QVERIFY(c.window.dictionaryLines.isEmpty());
    QCOMPARE(c.window.dictionaryPath, blank);
    QCOMPARE(c.kit(0)->completer, before);
    QCOMPARE(c.kit(0)->nameBoxes[0]->count(), 2);
}

void TestCsdConvert::unreadableDictionaryIsReported()
{
    TestWorkDir work;
    ConverterWindow c;
    DialogScript script;
    script.messageBox();
    // A file that cannot be opened gives the box and leaves both the path and the panel without a
    // dictionary.
    c.window.loadDictionary(work.filePath(QStringLiteral("missing.txt")));
    QCOMPARE(script.seenBoxes(), QStringList{QStringLiteral("Ошибка открытия файла|Файл словаря не открылся")});
    QCOMPARE(c.window.dictionaryPath, QString());
    QVERIFY(!c.kit(0)->completer);
}

// A read error part-way through a dictionary once made the load loop forever; now it
// ends at once with the warning, and the dictionary loaded before stays.
void TestCsdConvert::dictionaryReadErrorChangesNothing()
{
    TestWorkDir work;
    ConverterWindow c;
    const QString previous = work.write(QStringLiteral("names.txt"), "beta\nalpha\n");
    c.window.loadDictionary(previous);
    QCompleter *kept = c.kit(0)->completer;
    QVERIFY(kept);
    const QString failing = work.write(QStringLiteral("other.txt"), "one\ntwo\nthree\n");
    ReadTally taken;
    // The window opens its input through inputFile, so every open now returns a FailingFile that
    // counts its reads into taken.
    c.window.inputFile = [&taken](const QString &path) { return std::make_unique<FailingFile>(path, 5, &taken); };
    DialogScript script;
    script.messageBox();
    c.window.loadDictionary(failing);
    // Keeping the reads at or below ReadTally::fewReads shows the load stopped after the error
    // instead of reading on.
    QVERIFY2(taken.reads <= ReadTally::fewReads, qPrintable(QString::number(taken.reads)));
    QCOMPARE(script.seenBoxes(), QStringList{QStringLiteral("Ошибка открытия файла|Не удалось прочитать файл словаря: ") +
                                             FailingFile::errorText()});
    // The earlier dictionary stays, sorted, along with its path and the panel's completer.
    QCOMPARE(c.window.dictionaryLines, (QStringList{QStringLiteral("alpha"), QStringLiteral("beta")}));
    QCOMPARE(c.window.dictionaryPath, previous);
    QCOMPARE(c.kit(0)->completer, kept);
}

void TestCsdConvert::closeHidesTheWindow()
{
    ConverterWindow c;
    c.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&c.window));
    // The close button only hides the window: shown again, it still has its single panel.
    c.child<QPushButton>("closeButton")->click();
    QVERIFY(!c.window.isVisible());
    c.window.show();
    QVERIFY(c.window.isVisible());
    QCOMPARE(c.window.kits.size(), 1);
}

void TestCsdConvert::longReportsScrollInABoxThatFitsTheScreen_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("merge notes of twelve positions") << 1;
    QTest::newRow("sequence errors of a panel") << 0;
}

// Twelve positions whose second channel is short give twelve notes; forty files of
// two channels in a four-channel panel give forty errors. Either box keeps its text
// and fits the available area of its screen, OK included; what is not in view
// scrolls.
void TestCsdConvert::longReportsScrollInABoxThatFitsTheScreen()
{
    QFETCH(int, mode);
    TestWorkDir work;
    // A long input folder name makes every report line long, so the box has to cope with wide text
    // as well as many lines.
    const QString in = work.filePath(QStringLiteral("in/Измерения 2024-05-17, стенд 3, осциллограф 2 (канал тока)"));
    const QString out = work.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    ConverterWindow c;
    c.setMode(mode);
    QStringList first;
    QStringList second;
    QStringList lines;
    if (mode == 1) {
        c.setPanels(2);
        // Per position, the first panel's file has 6 points and the second's has 3 (base 1), which
        // gives one note per position.
        for (int i = 0; i < 12; ++i) {
            first.append(write(in, QStringLiteral("long_%1.csv").arg(i), tekCsv(1, 6)));
            second.append(write(in, QStringLiteral("short_%1.csv").arg(i), tekCsv(1, 3, 1)));
            lines.append(QStringLiteral("Позиция %1: канал \"CH1\" файла %2 — точек 3, в первом канале 6; значения "
                                        "повторяются с начала.")
                             .arg(i + 1)
                             .arg(second.last()));
        }
        c.setKit(1, second, 0, 1);
    } else {
        for (int i = 0; i < 40; ++i) {
            // Zero-padded numbers make the sorted file names follow the order of creation, so the
            // sorted error lines below line up with lines.
            first.append(write(in, QStringLiteral("two_%1.csv").arg(i, 2, 10, QLatin1Char('0')), tekCsv(2, 3)));
            lines.append(QStringLiteral("Несовпадение каналов в файле %1: ожидается 4, получено 2.").arg(first.last()));
        }
    }
    // In sequence mode the panel says 4 channels while every file has 2, which gives the forty
    // mismatch errors.
    c.setKit(0, first, 0, mode == 1 ? 1 : 4);
    c.setResult(out);

    QString seen;
    QRect frame;
    QRect okButton;
    QRect screenArea;
    bool reachable = false;
    DialogScript script;
    // Widgets other than message boxes are refused so that the script keeps waiting. For the box,
    // the title and text, frame, screen area and OK button are recorded in global coordinates
    // before OK is clicked.
    script.add([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (!box)
            return false;
        seen = box->windowTitle() + QLatin1Char('|') + box->text();
        frame = box->frameGeometry();
        screenArea = box->screen()->availableGeometry();
        QAbstractButton *ok = box->button(QMessageBox::Ok);
        okButton = QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size());
        // The whole text is in view, or it scrolls.
        const auto *text = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        // The text counts as reachable when the label lies wholly in view, or when a visible
        // vertical scroll bar has room to move.
        reachable = text && text->visibleRegion().boundingRect() == text->rect();
        for (const QScrollBar *bar : box->findChildren<QScrollBar *>()) {
            if (bar->orientation() == Qt::Vertical && bar->isVisible() && bar->maximum() > 0)
                reachable = true;
        }
        ok->click();
        return true;
    });
    c.start();
    QVERIFY(c.waitForRuns(1));
    // Nothing pending means the handler really met the box.
    QCOMPARE(script.pending(), 0);
    if (mode == 1) {
        QCOMPARE(seen, QStringLiteral("Замечания по обработке файлов|") + lines.join(QLatin1Char('\n')));
    } else {
        QVERIFY(seen.startsWith(QStringLiteral("Ошибки при обработке файлов|")));
        // Sorting the shown lines leaves the order of the errors unchecked.
        QStringList shown = seen.section(QLatin1Char('|'), 1).split(QLatin1Char('\n'));
        shown.sort();
        QCOMPARE(shown, lines);
    }
    // frameGeometry includes the window frame, so the whole box, not just its contents, must lie
    // inside the available area.
    QVERIFY2(screenArea.contains(frame), qPrintable(QStringLiteral("box %1x%2 at %3,%4, screen %5x%6")
                                                         .arg(frame.width())
                                                         .arg(frame.height())
                                                         .arg(frame.x())
                                                         .arg(frame.y())
                                                         .arg(screenArea.width())
                                                         .arg(screenArea.height())));
    QVERIFY(screenArea.contains(okButton));
    QVERIFY(reachable);
}

void TestCsdConvert::filesThatFailAreNotCountedAsDone_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("errorBoxes");
    // Sequence mode, with two-channel files in a four-channel panel, shows one error box; merge
    // mode, with a result folder that does not exist, shows two.
    QTest::newRow("sequence, both files of a channel mismatch") << 0 << 1;
    QTest::newRow("merge, both exports failing") << 1 << 2;
}

// Every input fails: the count shown is of the outputs written, none.
void TestCsdConvert::filesThatFailAreNotCountedAsDone()
{
    QFETCH(int, mode);
    QFETCH(int, errorBoxes);
    TestWorkDir work;
    const QString in = work.filePath(QStringLiteral("in"));
    ConverterWindow c;
    c.setMode(mode);
    QString out = work.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    if (mode == 0) {
        c.setKit(0, tekFiles(in, {QStringLiteral("a.csv"), QStringLiteral("b.csv")}, 2, 4), 0, 4);
    } else {
        c.setKit(0, tekFiles(in, {QStringLiteral("a.csv"), QStringLiteral("b.csv")}, 4, 4), 0, 4);
        // A result folder that does not exist: no export is written.
        out = work.filePath(QStringLiteral("nowhere"));
    }
    c.setResult(out);
    QStringList labels;
    QStringList labelsAtBoxes;
    DialogScript script;
    // One handler per expected box; each records the progress label as the box appears, then
    // clicks OK.
    for (int i = 0; i < errorBoxes; ++i) {
        script.add([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            if (!box)
                return false;
            labelsAtBoxes.append(c.label("ConvertProgressLabel"));
            box->button(QMessageBox::Ok)->click();
            return true;
        });
    }
    c.start();
    // Each updateFileProgress records the label at that moment; the signal is connected only after
    // start() has returned.
    QObject::connect(&c.window, &CsdConvert::updateFileProgress, &c.window,
                     [&] { labels.append(c.label("ConvertProgressLabel")); });
    QVERIFY(c.waitForRuns(1));
    // Lets signals still queued after runFinished arrive before the lists are compared.
    QTest::qWait(50);
    QCOMPARE(script.pending(), 0);
    const QString none = QStringLiteral("Обработано файлов: 0 из 2");
    // Both updates must still show 0 of 2, since no output was written.
    QCOMPARE(labels, (QStringList{none, none}));
    if (mode == 0)
        QCOMPARE(labelsAtBoxes, QStringList{none});
    // No ".csd" file may appear in the result folder.
    QVERIFY(QDir(out).entryList({QStringLiteral("*.csd")}).isEmpty());
}

VORANTIX_TEST_MAIN(TestCsdConvert)
#include "tst_csdconvert.moc"
