/*
 * Tests the oscilloscope panel: its starting rows, how the channel count enables name rows, how
 * choosing files in its file dialog sets the file list and the file type from the chosen filter's
 * index, how typed names that are not files are reported, the dialog that lists the chosen files
 * and hands a double-clicked path to the file manager, and the channel-name dictionary with its
 * completers. Dialogs are answered by DialogScript callbacks that get each widget, return false
 * for one that is not theirs, fill in the dialog, accept it and return true.
 */
#include "converter/oscilloscopekit.h"
#include "files/fileoperations.h"
#include "platform/filemanager.h"

#include "converterfiles.h"
#include "dialogscript.h"
#include "testapp.h"
#include "testbounds.h"
#include "testworkdir.h"

#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

class TestOscilloscopeKit : public QObject
{
    Q_OBJECT
private slots:
    void newPanelShowsFourActiveRows();
    void channelCountEnablesRows_data();
    void channelCountEnablesRows();
    void filesChosenUnderAFilterSetTheFileType_data();
    void filesChosenUnderAFilterSetTheFileType();
    void automaticFilterListsEveryLogFile();
    void everyTypedNameIsTakenOrNamed_data();
    void everyTypedNameIsTakenOrNamed();
    void cancelledChoiceAndClear();
    void fileListShowsThePathsAndHandsADoubleClickedOneToTheFileManager();
    void emptyFileListShowsInformation();
    void dictionaryKeepsTypedAndEmptyBoxes();
    void clearDictionaryKeepsTextsEmptiesListsAndFreesCompleters();
};

namespace {

// Finds a button of the panel by object name; if no such button exists, the result is null.
QPushButton *button(OscilloscopeKit &kit, const char *name)
{
    return kit.findChild<QPushButton *>(QString::fromLatin1(name));
}

// Chooses files in the panel's file dialog under the filter of that position.
DialogScript::Answer chooseFiles(const QStringList &paths, int filterIndex)
{
    // Captures copies, since the answer runs later, when the dialog opens.
    return [paths, filterIndex](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        if (!dialog)
            return false;
        // value returns an empty string for an index beyond the list, so a bad index selects no
        // filter rather than failing here.
        dialog->selectNameFilter(dialog->nameFilters().value(filterIndex));
        QStringList quoted;
        for (const QString &p : paths)
            quoted.append(QLatin1Char('"') + QFileInfo(p).fileName() + QLatin1Char('"'));
        // Every path is taken as being in the first path's folder, so paths must hold at least one
        // entry, all in one folder.
        dialog->setDirectory(QFileInfo(paths.first()).path());
        if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            edit->setText(quoted.join(QLatin1Char(' ')));
        // The cast reaches the public QDialog::accept, which by virtual dispatch still runs the
        // file dialog's own accept, so the typed names are taken in.
        static_cast<QDialog *>(dialog)->accept();
        return true;
    };
}

int ownCompleters(const OscilloscopeKit &kit)
{
    // Counts only completers parented directly to the panel; those parented to a box are not
    // counted.
    return kit.findChildren<QCompleter *>(QString(), Qt::FindDirectChildrenOnly).size();
}

} // namespace

void TestOscilloscopeKit::newPanelShowsFourActiveRows()
{
    OscilloscopeKit kit;
    // The number given here appears in the group box title.
    kit.showNumber(3);
    QCOMPARE(kit.findChild<QGroupBox *>(QStringLiteral("gridGroupBox"))->title(), QStringLiteral("Oscilloscope#3"));
    QCOMPARE(button(kit, "numFilesButton")->text(), QStringLiteral("0 files"));
    QCOMPARE(kit.fileType, 0);
    // channelCount is unsigned, so the comparison uses 4u.
    QCOMPARE(kit.channelCount, 4u);
    QCOMPARE(kit.nameBoxes.size(), 8);
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(kit.nameLabels[i]->text(), QStringLiteral("Ch%1").arg(i + 1));
        // Of the eight rows, only the first four are enabled at the start, matching the default
        // channel count.
        QCOMPARE(kit.nameBoxes[i]->isEnabled(), i < 4);
        QCOMPARE(kit.nameLabels[i]->isEnabled(), i < 4);
        QCOMPARE(kit.nameBoxes[i]->lineEdit()->placeholderText(), QStringLiteral("<Use original title>"));
    }
}

void TestOscilloscopeKit::channelCountEnablesRows_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("8") << 8;
    QTest::newRow("1") << 1;
    QTest::newRow("5") << 5;
}

void TestOscilloscopeKit::channelCountEnablesRows()
{
    QFETCH(int, count);
    OscilloscopeKit kit;
    // Row 7's text is set before the count changes, to show that it survives its row being
    // disabled.
    kit.nameBoxes[6]->setEditText(QStringLiteral("kept"));
    kit.findChild<QSpinBox *>(QStringLiteral("numChannels"))->setValue(count);
    QCOMPARE(kit.channelCount, static_cast<unsigned>(count));
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(kit.nameBoxes[i]->isEnabled(), i < count);
        // Rows past the count are disabled but never hidden.
        QVERIFY(!kit.nameBoxes[i]->isHidden());
    }
    QCOMPARE(kit.nameBoxes[6]->currentText(), QStringLiteral("kept"));
}

void TestOscilloscopeKit::filesChosenUnderAFilterSetTheFileType_data()
{
    QTest::addColumn<int>("filterIndex");
    QTest::addColumn<int>("count");
    // Index 7 is given .dat files and indexes 0 and 8 .csv ones; the file type that results always
    // equals the filter index.
    QTest::newRow("LeCroy, three files") << 7 << 3;
    QTest::newRow("automatic, one file") << 0 << 1;
    QTest::newRow("Tek, two files") << 8 << 2;
}

// The panel's dialog is the main window's: nine entries with their own texts, and
// "Авто" lists every log file whatever the case of its suffix; files of both cases
// chosen under it are read under index 0.
void TestOscilloscopeKit::automaticFilterListsEveryLogFile()
{
    TestWorkDir work;
    QStringList paths;
    // Five files on disk; the automatic filter is expected to list four of them, leaving out
    // d.txt.
    for (const char *name : {"a.csv", "TEK00000.CSV", "b.bin", "c.dat", "d.txt"})
        paths.append(work.write(QStringLiteral("in/") + QLatin1String(name), "0;1\n1;2\n"));
    OscilloscopeKit kit;
    QStringList shown;
    QStringList listed;
    DialogScript script;
    script.add([&](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        if (!dialog)
            return false;
        shown = fileDialogTypes(dialog);
        dialog->setDirectory(work.filePath(QStringLiteral("in")));
        dialog->selectNameFilter(dialog->nameFilters().value(0));
        // The folder is read on a thread of the file system model.
        (void)QTest::qWaitFor([&] { return fileDialogListing(dialog).size() == 4; }, TestBounds::answerMs);
        listed = fileDialogListing(dialog);
        if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            edit->setText(QStringLiteral("\"a.csv\" \"TEK00000.CSV\""));
        static_cast<QDialog *>(dialog)->accept();
        return true;
    });
    button(kit, "selectFiles")->click();
    QCOMPARE(script.pending(), 0);
    // The dialog shows the first nine entries of logFileFilter, split on ";;", and none of them is
    // empty.
    QCOMPARE(shown, logFileFilter.split(QStringLiteral(";;")).mid(0, 9));
    QVERIFY(!shown.contains(QString()));
    // The listing ignores case when sorting, so TEK00000.CSV comes last.
    QCOMPARE(listed, (QStringList{"a.csv", "b.bin", "c.dat", "TEK00000.CSV"}));
    QCOMPARE(kit.files.size(), 2);
    QCOMPARE(QFileInfo(kit.files.value(1)).fileName(), QStringLiteral("TEK00000.CSV"));
    // Files of either suffix case chosen under the automatic filter give type 0.
    QCOMPARE(kit.fileType, 0);
}

void TestOscilloscopeKit::everyTypedNameIsTakenOrNamed_data()
{
    QTest::addColumn<int>("filterIndex");
    QTest::addColumn<QStringList>("onDisk");
    QTest::addColumn<int>("listed");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QStringList>("refused");

    // The oscilloscopes save ".txt" or ".csv"; the LeCroy type lists them beside its
    // "*.dat", and nine names typed give nine files.
    const QStringList lecroy{"s1.dat", "s2.dat", "e1.txt", "s3.dat", "s4.dat", "e2.txt", "s5.dat", "e3.csv", "s6.dat"};
    // Nine LeCroy-type names, .txt and .csv exports included: all nine are listed and all are
    // taken.
    QTest::newRow("LeCroy, exports of every suffix") << 7 << lecroy << 9 << lecroy << lecroy << QStringList();
    // A name that the type does not list is taken in its place among the others.
    QTest::newRow("automatic, a name it does not list")
        << 0 << QStringList{"a.csv", "b.dat", "c.txt"} << 2 << QStringList{"a.csv", "c.txt", "b.dat"}
        << QStringList{"a.csv", "c.txt", "b.dat"} << QStringList();
    // gone.csv is no file on disk: it is left out, and the message names it by its full path.
    QTest::newRow("a name that is no file") << 0 << QStringList{"a.csv", "b.csv"} << 2
                                            << QStringList{"a.csv", "gone.csv", "b.csv"}
                                            << QStringList{"a.csv", "b.csv"} << QStringList{"gone.csv"};
}

// Names typed into the dialog's name box, after the folder is listed: every one is
// a file of the panel, in the order typed, or is named in a message.
void TestOscilloscopeKit::everyTypedNameIsTakenOrNamed()
{
    QFETCH(int, filterIndex);
    QFETCH(QStringList, onDisk);
    QFETCH(int, listed);
    QFETCH(QStringList, typed);
    QFETCH(QStringList, taken);
    QFETCH(QStringList, refused);
    TestWorkDir work;
    for (const QString &name : qAsConst(onDisk))
        work.write(QStringLiteral("in/") + name, "0;1\n1;2\n");
    const QString folder = work.filePath(QStringLiteral("in"));

    OscilloscopeKit kit;
    QStringList shown;
    DialogScript script;
    script.add([&](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        if (!dialog)
            return false;
        dialog->setDirectory(folder);
        dialog->selectNameFilter(dialog->nameFilters().value(filterIndex));
        (void)QTest::qWaitFor([&] { return fileDialogListing(dialog).size() == listed; }, TestBounds::answerMs);
        shown = fileDialogListing(dialog);
        QStringList quoted;
        for (const QString &name : qAsConst(typed))
            quoted.append(QLatin1Char('"') + name + QLatin1Char('"'));
        if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            edit->setText(quoted.join(QLatin1Char(' ')));
        static_cast<QDialog *>(dialog)->accept();
        return true;
    });
    // A message box is scripted only when some typed name must be refused.
    if (!refused.isEmpty())
        script.messageBox();
    button(kit, "selectFiles")->click();
    QCOMPARE(script.pending(), 0);
    QCOMPARE(shown.size(), listed);

    QStringList names;
    for (const QString &path : qAsConst(kit.files))
        names.append(QFileInfo(path).fileName());
    QCOMPARE(names, taken);
    QCOMPARE(kit.fileType, filterIndex);
    QCOMPARE(button(kit, "numFilesButton")->text(), QStringLiteral("%1 files").arg(taken.size()));
    QStringList boxes;
    if (!refused.isEmpty()) {
        QStringList paths;
        for (const QString &name : qAsConst(refused))
            paths.append(folder + QLatin1Char('/') + name);
        // One box lists every refused path, one per line, each as folder plus typed name.
        boxes.append(QStringLiteral("Выбор файлов|Эти файлы не найдены и не добавлены:\n") + paths.join(QLatin1Char('\n')));
    }
    QCOMPARE(script.seenBoxes(), boxes);
}

void TestOscilloscopeKit::filesChosenUnderAFilterSetTheFileType()
{
    QFETCH(int, filterIndex);
    QFETCH(int, count);
    TestWorkDir work;
    const QString suffix = filterIndex == 7 ? QStringLiteral(".dat") : QStringLiteral(".csv");
    QStringList paths;
    for (int i = 0; i < count; ++i)
        paths.append(work.write(QStringLiteral("in/f%1").arg(i) + suffix, "0;1\n1;2\n"));

    OscilloscopeKit kit;
    // An earlier choice is replaced.
    kit.files = QStringList{QStringLiteral("/old.csv")};
    DialogScript script;
    script.add(chooseFiles(paths, filterIndex));
    button(kit, "selectFiles")->click();
    QCOMPARE(script.pending(), 0);
    QCOMPARE(kit.files.size(), count);
    for (int i = 0; i < count; ++i)
        QCOMPARE(QFileInfo(kit.files[i]).fileName(), QFileInfo(paths[i]).fileName());
    QCOMPARE(kit.fileType, filterIndex);
    QCOMPARE(button(kit, "numFilesButton")->text(), QStringLiteral("%1 files").arg(count));
}

void TestOscilloscopeKit::cancelledChoiceAndClear()
{
    OscilloscopeKit kit;
    kit.files = QStringList{QStringLiteral("/a.dat"), QStringLiteral("/b.dat")};
    kit.fileType = 7;
    DialogScript script;
    // Answering with an empty name leaves the earlier files and their type 7 unchanged.
    script.fileDialog(QString());
    button(kit, "selectFiles")->click();
    QCOMPARE(script.pending(), 0);
    QCOMPARE(kit.files.size(), 2);
    QCOMPARE(kit.fileType, 7);

    button(kit, "clearSelectedFiles")->click();
    QVERIFY(kit.files.isEmpty());
    // Clearing also puts the file type back to 0 and the count button back to 0 files.
    QCOMPARE(kit.fileType, 0);
    QCOMPARE(button(kit, "numFilesButton")->text(), QStringLiteral("0 files"));
}

void TestOscilloscopeKit::fileListShowsThePathsAndHandsADoubleClickedOneToTheFileManager()
{
    QStringList shown;
    // A recorder replaces the file manager so that no real one is started.
    setFileManagerLauncher([&shown](const QString &path) {
        shown.append(path);
        return true;
    });
    OscilloscopeKit kit;
    kit.files = QStringList{QStringLiteral("/logs/run 1.dat"), QStringLiteral("/logs/run 2.dat")};
    QStringList listed;
    QString title;
    QAbstractItemView::SelectionMode mode = QAbstractItemView::SingleSelection;
    DialogScript script;
    script.add([&](QWidget *w) {
        auto *dialog = qobject_cast<QDialog *>(w);
        auto *list = dialog ? dialog->findChild<QListWidget *>() : nullptr;
        if (!list)
            return false;
        title = dialog->windowTitle();
        for (int i = 0; i < list->count(); ++i)
            listed.append(list->item(i)->text());
        mode = list->selectionMode();
        // Only the first item is double-clicked, so exactly one path must reach the launcher.
        emit list->itemDoubleClicked(list->item(0));
        for (QPushButton *b : dialog->findChildren<QPushButton *>()) {
            if (b->text() == QStringLiteral("Закрыть"))
                b->click();
        }
        return true;
    });
    button(kit, "numFilesButton")->click();
    // Put back before the comparisons, so that a failing one cannot leave a launcher that points
    // at this function's local list.
    setFileManagerLauncher({});
    QCOMPARE(script.pending(), 0);
    QCOMPARE(title, QStringLiteral("Выбранные файлы"));
    QCOMPARE(listed, kit.files);
    // The list allows no selection; double-clicking is its only action.
    QCOMPARE(mode, QAbstractItemView::NoSelection);
    QCOMPARE(shown, QStringList{QStringLiteral("/logs/run 1.dat")});
}

void TestOscilloscopeKit::emptyFileListShowsInformation()
{
    OscilloscopeKit kit;
    DialogScript script;
    script.messageBox();
    button(kit, "numFilesButton")->click();
    // Without files, clicking the count button shows an information box instead of the list.
    QCOMPARE(script.seenBoxes(), QStringList{QStringLiteral("Информация|Нет выбранных файлов.")});
}

void TestOscilloscopeKit::dictionaryKeepsTypedAndEmptyBoxes()
{
    OscilloscopeKit kit;
    kit.nameBoxes[1]->setEditText(QStringLiteral("Typed"));
    // Each box gets the three entries, all boxes share the one completer, and the text typed
    // earlier stays.
    kit.setDictionary({QStringLiteral("alpha"), QStringLiteral("Beta"), QStringLiteral("gamma")});
    QVERIFY(kit.completer);
    QCOMPARE(kit.nameBoxes[1]->currentText(), QStringLiteral("Typed"));
    // An empty box stays empty, so the reader's name is kept.
    QCOMPARE(kit.nameBoxes[0]->currentText(), QString());
    QCOMPARE(kit.nameBoxes[7]->currentText(), QString());
    for (QComboBox *box : qAsConst(kit.nameBoxes)) {
        QCOMPARE(box->count(), 3);
        QCOMPARE(box->completer(), kit.completer);
    }
    // A second dictionary replaces the first; the texts stay.
    kit.setDictionary({QStringLiteral("delta")});
    QCOMPARE(kit.nameBoxes[1]->currentText(), QStringLiteral("Typed"));
    QCOMPARE(kit.nameBoxes[0]->currentText(), QString());
    // The second dictionary replaces the first, so each box holds one entry.
    QCOMPARE(kit.nameBoxes[0]->count(), 1);
    // The first dictionary's completer is gone: one panel-level completer remains.
    QCOMPARE(ownCompleters(kit), 1);
}

void TestOscilloscopeKit::clearDictionaryKeepsTextsEmptiesListsAndFreesCompleters()
{
    OscilloscopeKit kit;
    kit.nameBoxes[2]->setEditText(QStringLiteral("Volts"));
    kit.setDictionary({QStringLiteral("alpha"), QStringLiteral("beta")});
    // beta is typed while it is a dictionary entry, so its text must survive the list being
    // emptied.
    kit.nameBoxes[3]->setEditText(QStringLiteral("beta"));
    // Three rounds show that clearing again adds no completers.
    for (int round = 0; round < 3; ++round) {
        kit.clearDictionary();
        QVERIFY(!kit.completer);
        QCOMPARE(kit.nameBoxes[2]->currentText(), QStringLiteral("Volts"));
        QCOMPARE(kit.nameBoxes[3]->currentText(), QStringLiteral("beta"));
        QCOMPARE(kit.nameBoxes[0]->currentText(), QString());
        for (QComboBox *box : qAsConst(kit.nameBoxes)) {
            QCOMPARE(box->count(), 0);
            // Each box keeps an empty completer of its own after the shared one is dropped.
            QVERIFY(box->completer());
        }
        // One empty completer per box, however often the dictionary is cleared.
        QCOMPARE(ownCompleters(kit), 8);
    }
    kit.setDictionary({QStringLiteral("x")});
    // A new dictionary frees the eight box completers and leaves one shared completer.
    QCOMPARE(ownCompleters(kit), 1);
    QCOMPARE(kit.nameBoxes[2]->currentText(), QStringLiteral("Volts"));
}

VORANTIX_TEST_MAIN(TestOscilloscopeKit)
#include "tst_oscilloscopekit.moc"
