// The LeCroy channel merge. The core (files/lecroymerger) and
// FileOperations::mergeLecroy with its progress dialog and cancel on small fixture
// channel files, copied under their channel names (C1run.dat, ...) into a fresh folder.
#include "files/fileoperations.h"
#include "files/lecroymerger.h"
#include "files/progresspoll.h"
#include "files/textlogreader.h"
#include "data/logparam.h"

#include "testapp.h"
#include "testworkdir.h"

#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Clicks the Cancel button of the first visible progress dialog, at the first event
// processing after it appears (a zero-interval timer).
class ProgressCanceller : public QObject
{
public:
    // The timer starts in the constructor, so the canceller must exist before the merge opens its
    // dialog. From then on every pass of the event loop runs one scan, until a click stops it.
    ProgressCanceller()
    {
        timer.setInterval(0);
        connect(&timer, &QTimer::timeout, this, [this] {
            // Each tick walks the top-level widgets and skips anything that is not a progress
            // dialog or is not shown yet. Dialogs created but still hidden by the progress delay
            // are passed over.
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<QProgressDialog *>(w);
                if (!dialog || !dialog->isVisible())
                    continue;
                // The label is appended on every tick that finds a visible dialog, even one whose
                // button is not found yet. So labels can hold the same text more than once.
                labels.append(dialog->labelText());
                if (auto *button = dialog->findChild<QPushButton *>()) {
                    buttonText = button->text();
                    button->click();
                    ++clicks;
                    // Stopping right after the click makes clicks end at exactly one. Without it,
                    // a dialog still shown on the next tick would be clicked again.
                    timer.stop();
                }
                // Only the first visible dialog is looked at per tick. When it has no button yet,
                // the next tick tries again.
                return;
            }
        });
        timer.start();
    }
    // Owned by the canceller and connected with the canceller as context, so destroying the
    // canceller also ends the connection.
    QTimer timer;
    // Label texts seen on visible dialogs, in the order of the ticks that saw them.
    QStringList labels;
    // Text of the button that was clicked. It stays empty when no dialog was cancelled.
    QString buttonText;
    int clicks = 0;
};

} // namespace

// Each test gets a fresh work folder in init, and the shared progress delay is set back in both
// init and cleanup. Fixtures are copied into subfolders of that work folder under channel-style
// names, because the merger reads the channel digit and the output name from the file name.
class TestLecroyMerge : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void matchChannelFile_data();
    void matchChannelFile();
    void splitLine_data();
    void splitLine();

    void mergesTwoChannels();
    void shorterFurtherInputGivesEmptyValue();
    void longerFurtherInputIsCut();
    void twoBlanksGiveEmptyValue();
    void tabRowIsSplitAtItsTab();
    void valuesCopiedAsText();
    void channelsOneAndThree();
    void exportsMergeAsTheirRows();
    void otherFormsMergeAsTheBlankForm_data();
    void otherFormsMergeAsTheBlankForm();
    void rowSeparator_data();
    void rowSeparator();
    void rowsMergeAsText_data();
    void rowsMergeAsText();
    void everyLineEndEndsALine_data();
    void everyLineEndEndsALine();
    void exportWithoutColumnLineIsRefused();
    void rowWithoutNumbersFailsWithoutOutput_data();
    void rowWithoutNumbersFailsWithoutOutput();
    void firstNameNotMatching();
    void emptyListReturns255();
    void missingInputReturns253WithoutOutput();
    void outputNotCreatedReturns254();
    void existingOutputReplaced();
    void cancelFlagPolledOncePerRow();
    void scriptedCancelDiscardsOutput();
    void progressDialogLabelAndRun();
    void batchModeRunsWithoutDialog();

private:
    QString channel(const QString &fixture, const QString &name);
    // Recreated by init and reset by cleanup, so files written by one test never reach the next
    // one.
    std::unique_ptr<TestWorkDir> work;
};

void TestLecroyMerge::init()
{
    work = std::make_unique<TestWorkDir>();
    // The progress delay is static and shared by every FileOperations. Each test starts from 2000;
    // tests that want to see the dialog lower it to 0 themselves.
    FileOperations::setProgressDelay(2000);
}

void TestLecroyMerge::cleanup()
{
    // Restoring the delay here, and not only in init, keeps a delay of 0 set by a dialog test from
    // outliving that test.
    FileOperations::setProgressDelay(2000);
    work.reset();
}

// Copies a fixture from files/data/ into the work folder as scope/<name> and returns the written
// path. The name chosen decides the channel digit and the name part that the merger takes from it.
QString TestLecroyMerge::channel(const QString &fixture, const QString &name)
{
    return work->write(QStringLiteral("scope/") + name,
                       TestWorkDir::read(TestWorkDir::fixture(QStringLiteral("files/data/") + fixture)));
}

// The rows pin down the accepted names: an upper-case C, a digit from 1 to 4, a non-empty name
// without underscores, and ".dat" in lower case ending the whole file name. Names already produced
// by the merge, starting with ALL_, are refused.
void TestLecroyMerge::matchChannelFile_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("matches");
    QTest::addColumn<QString>("digit");
    QTest::addColumn<QString>("name");
    QTest::newRow("C1run.dat") << "C1run.dat" << true << "1" << "run";
    QTest::newRow("C4Trace0012.dat") << "C4Trace0012.dat" << true << "4" << "Trace0012";
    QTest::newRow("C5 is no channel") << "C5run.dat" << false << "" << "";
    QTest::newRow("lower-case c") << "c1run.dat" << false << "" << "";
    QTest::newRow("upper-case DAT") << "C1run.DAT" << false << "" << "";
    QTest::newRow("underscore") << "C1r_un.dat" << false << "" << "";
    QTest::newRow("no name") << "C1.dat" << false << "" << "";
    QTest::newRow("whole name only") << "C1run.dat.bak" << false << "" << "";
    QTest::newRow("ALL_ output") << "ALL_run.dat" << false << "" << "";
}

void TestLecroyMerge::matchChannelFile()
{
    QFETCH(QString, fileName);
    QFETCH(bool, matches);
    QFETCH(QString, digit);
    QFETCH(QString, name);
    // Both outputs are preset to "x" so that a failed match has to clear them. A call that left
    // them untouched would not compare equal to the empty expected strings.
    QString d = QStringLiteral("x");
    QString n = QStringLiteral("x");
    QCOMPARE(LecroyMerger::matchChannelFile(fileName, &d, &n), matches);
    QCOMPARE(d, digit);
    QCOMPARE(n, name);
}

// Time is the text before the first blank and value the text between the first and second blank.
// Two blanks in a row therefore give an empty value, and a line with a tab but no blank gives two
// empty parts. A leading blank empties the time, a trailing blank empties the value, and text
// after a second blank is dropped.
void TestLecroyMerge::splitLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("value");
    QTest::newRow("one blank") << "0 1.5" << "0" << "1.5";
    QTest::newRow("two blanks") << "0  1.5" << "0" << "";
    QTest::newRow("tab") << "0\t1.5" << "" << "";
    QTest::newRow("further parts ignored") << "1 2 3" << "1" << "2";
    QTest::newRow("empty") << "" << "" << "";
    QTest::newRow("leading blank") << " 1.5" << "" << "1.5";
    QTest::newRow("trailing blank") << "1.5 " << "1.5" << "";
}

void TestLecroyMerge::splitLine()
{
    QFETCH(QString, line);
    QFETCH(QString, time);
    QFETCH(QString, value);
    // Same preset as in matchChannelFile, so that splitLine must write both outputs even when they
    // come out empty.
    QString t = QStringLiteral("x");
    QString v = QStringLiteral("x");
    LecroyMerger::splitLine(line, &t, &v);
    QCOMPARE(t, time);
    QCOMPARE(v, value);
}

// This is the full path through FileOperations. The output goes beside the inputs as ALL_ plus the
// first input's name part, with a TIME header, one C<digit> column per input and CR LF after every
// line.
void TestLecroyMerge::mergesTwoChannels()
{
    const QString c1 = channel(QStringLiteral("lecroy_C1run.dat"), QStringLiteral("C1run.dat"));
    const QString c2 = channel(QStringLiteral("lecroy_C2run.dat"), QStringLiteral("C2run.dat"));
    FileOperations ops;
    // Preset so the check below shows that mergeLecroy writes the output path into out.
    QString out = QStringLiteral("unchanged");
    const QString expected = QDir(work->path()).filePath(QStringLiteral("scope/ALL_run.dat"));
    // On success mergeLecroy writes a debug message holding the output path. It is declared here
    // so the expected message is absorbed and not printed as stray output.
    QTest::ignoreMessage(QtDebugMsg, QStringLiteral("Файл успешно создан: \"%1\"").arg(expected).toUtf8().constData());
    QCOMPARE(ops.mergeLecroy({c1, c2}, out), 0);
    QCOMPARE(out, expected);
    QCOMPARE(TestWorkDir::read(out), QByteArray("TIME;C1;C2\r\n0;1.5;7\r\n1;2.5;8\r\n"));
    // With no Cancel pressed the flag stays clear after a successful merge.
    QVERIFY(!ops.cancelRequested);
    // Nothing but the inputs and the output in the folder (no temporary file left).
    QCOMPARE(QDir(work->filePath(QStringLiteral("scope"))).entryList(QDir::Files | QDir::Hidden),
             (QStringList{QStringLiteral("ALL_run.dat"), QStringLiteral("C1run.dat"), QStringLiteral("C2run.dat")}));
}

// Two channels saved by the scope as ASCII exports, each with its header block, merge
// into the file that their rows alone give.
void TestLecroyMerge::exportsMergeAsTheirRows()
{
    // For each export fixture, the whole file goes under export/ and the part after its "Time
    // Ampl" column line goes under rows/. Both copies share a name, so each folder gets its own
    // ALL_cap.dat.
    QStringList exports;
    QStringList rowsOnly;
    const QStringList fixtures{QStringLiteral("lecroy_ascii_space.dat"), QStringLiteral("lecroy_ascii_space_ch2.dat")};
    for (int c = 0; c < fixtures.size(); ++c) {
        const QByteArray bytes = TestWorkDir::read(TestWorkDir::fixture(QStringLiteral("files/data/") + fixtures.at(c)));
        const QString name = QStringLiteral("C%1cap.dat").arg(c + 1);
        exports << work->write(QStringLiteral("export/") + name, bytes);
        const QByteArray columnLine("Time Ampl\r\n");
        // Without this check a missing column line would make indexOf return -1, and mid would
        // start at 10, cutting ten bytes from the header instead of the whole block.
        QVERIFY(bytes.contains(columnLine));
        rowsOnly << work->write(QStringLiteral("rows/") + name, bytes.mid(bytes.indexOf(columnLine) + columnLine.size()));
    }
    QString fromExports;
    QString fromRows;
    // The two merges write into different folders, so neither output overwrites the other before
    // they are compared.
    QCOMPARE(LecroyMerger::merge(exports, fromExports), 0);
    QCOMPARE(LecroyMerger::merge(rowsOnly, fromRows), 0);
    QCOMPARE(TestWorkDir::read(fromExports), TestWorkDir::read(fromRows));
    // Times such as -2.5e-006 come out exactly as the files wrote them: four rows, with the first
    // export giving C1 and the second C2.
    QCOMPARE(TestWorkDir::read(fromExports),
             QByteArray("TIME;C1;C2\r\n-2.5e-006;0.00218448;0.5\r\n-2.4e-006;-0.0015625;0.75\r\n"
                        "-2.3e-006;0.125;-1\r\n-2.2e-006;1.5;-1.25\r\n"));
}

// Each row gives the fixtures, the byte that replaces every blank, and whether an empty line
// follows each line.
void TestLecroyMerge::otherFormsMergeAsTheBlankForm_data()
{
    QTest::addColumn<QStringList>("fixtures");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<bool>("blankLines");
    const QStringList channels{QStringLiteral("lecroy_C1run.dat"), QStringLiteral("lecroy_C2run.dat")};
    const QStringList exports{QStringLiteral("lecroy_ascii_space.dat"), QStringLiteral("lecroy_ascii_space_ch2.dat")};
    QTest::newRow("tab channel files") << channels << "\t" << false;
    QTest::newRow("comma channel files") << channels << "," << false;
    QTest::newRow("tab exports") << exports << "\t" << false;
    QTest::newRow("comma exports") << exports << "," << false;
    // Empty lines are passed over, as the text reader passes them.
    QTest::newRow("comma channel files with empty lines") << channels << "," << true;
}

// Channel files and exports saved with tabs or commas between time and value merge to
// the values that their blank form gives.
void TestLecroyMerge::otherFormsMergeAsTheBlankForm()
{
    QFETCH(QStringList, fixtures);
    QFETCH(QString, separator);
    QFETCH(bool, blankLines);
    QStringList blank;
    QStringList other;
    for (int c = 0; c < fixtures.size(); ++c) {
        const QByteArray bytes = TestWorkDir::read(TestWorkDir::fixture(QStringLiteral("files/data/") + fixtures.at(c)));
        // Every blank byte in the file is replaced, not only the one between time and value. Yet
        // the merge must still give the same result as the blank form.
        QByteArray converted = QByteArray(bytes).replace(' ', separator.toLatin1());
        if (blankLines)
            converted.replace("\r\n", "\r\n\r\n");
        const QString name = QStringLiteral("C%1run.dat").arg(c + 1);
        blank << work->write(QStringLiteral("blank/") + name, bytes);
        other << work->write(QStringLiteral("other/") + name, converted);
    }
    QString fromBlank;
    QString fromOther;
    QCOMPARE(LecroyMerger::merge(blank, fromBlank), 0);
    QCOMPARE(LecroyMerger::merge(other, fromOther), 0);
    // The header "TIME;C1;C2" holds two semicolons and each row adds two more. More than four
    // therefore means at least two rows, so two merges that each gave a bare header cannot pass as
    // equal.
    QVERIFY(TestWorkDir::read(fromBlank).count(';') > 4);
    QCOMPARE(TestWorkDir::read(fromOther), TestWorkDir::read(fromBlank));
}

// As these rows show, trailing blanks and tabs do not count as separators unless the rest holds a
// single number, in which case a trailing tab marks the tab form. Inside a row, a tab is chosen
// over a blank, and a blank or ';' over commas that may be decimal commas. A row with no
// separator, or with only blanks and tabs, gives '\0'.
void TestLecroyMerge::rowSeparator_data()
{
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<char>("separator");
    QTest::newRow("blank") << QByteArray("0 1.5") << ' ';
    QTest::newRow("blank, decimal commas outnumbering it") << QByteArray("1,5E-6 0,25") << ' ';
    QTest::newRow("tab, a decimal comma as frequent") << QByteArray("0\t0,25") << '\t';
    QTest::newRow("tab before a blank") << QByteArray("0 1\t2") << '\t';
    QTest::newRow("';', decimal commas") << QByteArray("1,5E-6;0,25") << ';';
    QTest::newRow("comma") << QByteArray("0,25") << ',';
    QTest::newRow("blank, a tab at the end") << QByteArray("1.0e-9 0.5\t") << ' ';
    QTest::newRow("tab, a blank at the end") << QByteArray("0\t1.5 ") << '\t';
    QTest::newRow("';', blanks and tabs at the end") << QByteArray("0;1 \t ") << ';';
    // One number and a tab at the end: a row of the tab form that lost its value, its
    // decimal comma no separator.
    QTest::newRow("tab form, decimal commas, the value lost") << QByteArray("1,0E-06\t") << '\t';
    QTest::newRow("tab form, a lone value with a decimal comma") << QByteArray("0,5\t") << '\t';
    QTest::newRow("tab form, a blank and a tab at the end") << QByteArray("1,0E-06 \t") << '\t';
    // Two numbers before the tab: their comma or ';' separates them.
    QTest::newRow("comma, decimal points, a tab at the end") << QByteArray("-2.5e-006,0.00218448\t") << ',';
    QTest::newRow("';', a tab at the end") << QByteArray("1;0\t") << ';';
    QTest::newRow("blanks and tabs only") << QByteArray(" \t") << '\0';
    QTest::newRow("one cell") << QByteArray("5") << '\0';
    QTest::newRow("empty") << QByteArray() << '\0';
}

void TestLecroyMerge::rowSeparator()
{
    QFETCH(QByteArray, row);
    // QTEST fetches the "separator" column itself. The row is passed as a begin and end pointer
    // pair, so the empty row passes a begin equal to its end.
    QTEST(LecroyMerger::rowSeparator(row.constData(), row.constData() + row.size()), "separator");
}

namespace {

// The merge of blank-form inputs as it always was: every line, up to its line feed
// and without a CR before it, split at every single blank; the first input's time
// and value, then the further inputs' values, the rows as long as the first input
// has lines.
QByteArray oldSplit(const QList<QByteArray> &inputs)
{
    QVector<QList<QByteArray>> lines;
    for (const QByteArray &input : inputs) {
        // Splitting "a\nb\n" gives three pieces, the last one empty. Dropping it keeps a final
        // line end from adding a row, while a file without a final line end keeps its last line.
        QList<QByteArray> split = input.split('\n');
        if (split.last().isEmpty())
            split.removeLast();
        for (QByteArray &line : split) {
            // Only a CR just before the LF is removed. A lone CR is no line end here, so this
            // reference is only used with LF or CR LF inputs.
            if (line.endsWith('\r'))
                line.chop(1);
        }
        lines << split;
    }
    // The header is fixed to two columns, so this reference only fits two inputs with channel
    // digits 1 and 2.
    QByteArray out("TIME;C1;C2\r\n");
    // Row count follows the first input alone. value(k) gives an empty array for a shorter further
    // input, which yields an empty value, and extra lines of a longer one are never read.
    for (int k = 0; k < lines.first().size(); ++k) {
        for (int i = 0; i < lines.size(); ++i) {
            QString time;
            QString value;
            // Latin-1 maps every byte to one character and back, so the bytes compared are exactly
            // those the files held.
            LecroyMerger::splitLine(QString::fromLatin1(lines[i].value(k)), &time, &value);
            out += i == 0 ? time.toLatin1() + ';' + value.toLatin1() : ';' + value.toLatin1();
        }
        out += "\r\n";
    }
    return out;
}

} // namespace

// When blankForm is set, the merge must also equal oldSplit. Merged and blankForm can both apply,
// as in the rows with a tab at each row's end.
void TestLecroyMerge::rowsMergeAsText_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    // Empty: as the old split of the blank form gives it.
    QTest::addColumn<QByteArray>("merged");
    QTest::addColumn<bool>("blankForm");
    // Shared expected output for the decimal-comma rows: times come from the first input, and
    // every comma stays as written.
    const QByteArray rows("TIME;C1;C2\r\n1,5E-6;0,25;7,1\r\n2,5E-6;0,5;7,2\r\n");
    QTest::newRow("blank form, decimal commas") << QByteArray("1,5E-6 0,25\r\n2,5E-6 0,5\r\n")
                                                << QByteArray("1,5E-6 7,1\r\n2,5E-6 7,2\r\n") << rows << true;
    QTest::newRow("tab form, decimal commas") << QByteArray("1,5E-6\t0,25\r\n2,5E-6\t0,5\r\n")
                                              << QByteArray("1,5E-6\t7,1\r\n2,5E-6\t7,2\r\n") << rows << false;
    QTest::newRow("';' form, decimal commas") << QByteArray("1,5E-6;0,25\r\n2,5E-6;0,5\r\n")
                                              << QByteArray("1,5E-6;7,1\r\n2,5E-6;7,2\r\n") << rows << false;
    QTest::newRow("tab form, one comma each") << QByteArray("0\t0,25\r\n1\t0,5\r\n")
                                              << QByteArray("0\t7,1\r\n1\t7,2\r\n")
                                              << QByteArray("TIME;C1;C2\r\n0;0,25;7,1\r\n1;0,5;7,2\r\n") << false;
    // The first input uses blanks and the second uses tabs; each input is read in its own form.
    // blankForm is false because oldSplit would not split the tab lines.
    QTest::newRow("blank and tab forms together") << QByteArray("1,5E-6 0,25\r\n2,5E-6 0,5\r\n")
                                                  << QByteArray("1,5E-6\t7,1\r\n2,5E-6\t7,2\r\n") << rows << false;
    // Here the old split is the only reference. The first input splits into six lines, the empty
    // ones and the lone "5" included, so six rows come out. The second input's three lines give
    // values to the first three rows only.
    QTest::newRow("blank form, empty lines and a one-cell line")
        << QByteArray("\r\n0 1,5\r\n\r\n5\r\n1 2,5\r\n\r\n") << QByteArray("0 7\r\n\r\n1 8\r\n") << QByteArray()
        << true;
    // Row by row: two blanks give an empty value, a leading blank an empty time, a trailing blank
    // an empty value, and " x" after a second blank is dropped.
    QTest::newRow("blank form, two blanks, a leading and a trailing one")
        << QByteArray("0  1,5\r\n 2,5\r\n3,5 \r\n4 4,5 x\r\n") << QByteArray("0 7\r\n1 8\r\n2 9\r\n3 10\r\n")
        << QByteArray() << true;
    // Once the blank is the separator, ';' and ',' inside the rows are plain text and are copied
    // into the values unchanged.
    QTest::newRow("blank form, ';' and ',' inside its rows")
        << QByteArray("0 1;5\r\n1,0 2,5,0\r\n") << QByteArray("0 7;1\r\n1 8,2\r\n") << QByteArray() << true;
    // The tab at the end separates nothing: the value keeps it, as the old split did.
    QTest::newRow("blank form, a tab at each row's end")
        << QByteArray("1.0e-9 0.5\t\r\n2.0e-9 0.25\t\r\n") << QByteArray("1.0e-9 7\t\r\n2.0e-9 8\t\r\n")
        << QByteArray("TIME;C1;C2\r\n1.0e-9;0.5\t;7\t\r\n2.0e-9;0.25\t;8\t\r\n") << true;
    QTest::newRow("blank form, decimal commas, a tab at each row's end")
        << QByteArray("1,5E-6 0,25\t\r\n2,5E-6 0,5\t\r\n") << QByteArray("1,5E-6 7,1\t\r\n2,5E-6 7,2\t\r\n")
        << QByteArray("TIME;C1;C2\r\n1,5E-6;0,25\t;7,1\t\r\n2,5E-6;0,5\t;7,2\t\r\n") << true;
    // Two numbers at a comma before the tab: the comma form, as the tab separates nothing.
    QTest::newRow("comma form, decimal points, a tab at each row's end")
        << QByteArray("-2.5e-006,0.00218448\t\r\n-2.4e-006,-0.0015625\t\r\n") << QByteArray("-2.5e-006,7\t\r\n-2.4e-006,8\t\r\n")
        << QByteArray("TIME;C1;C2\r\n-2.5e-006;0.00218448\t;7\t\r\n-2.4e-006;-0.0015625\t;8\t\r\n") << false;
    // The first input's last line "2 3,5" has no line end yet still makes a row. The second
    // input's single line leaves the C2 values of rows two and three empty.
    QTest::newRow("blank form, further input shorter, LF only, no last line end")
        << QByteArray("0 1,5\n1 2,5\n2 3,5") << QByteArray("0 7\n") << QByteArray() << true;
}

// Times and values are copied as they are, decimal commas included; every
// blank-form input merges to the bytes its old split gave.
void TestLecroyMerge::rowsMergeAsText()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(QByteArray, merged);
    QFETCH(bool, blankForm);
    // Both names carry the name part "m", so the output is scope/ALL_m.dat.
    const QStringList inputs{work->write(QStringLiteral("scope/C1m.dat"), first),
                             work->write(QStringLiteral("scope/C2m.dat"), second)};
    QString out;
    QCOMPARE(LecroyMerger::merge(inputs, out), 0);
    const QByteArray written = TestWorkDir::read(out);
    if (!merged.isEmpty())
        QCOMPARE(written, merged);
    // For the blank form the merged bytes must match oldSplit exactly, including any rows it gives
    // for empty or one-cell lines.
    if (blankForm)
        QCOMPARE(written, oldSplit({first, second}));
}

void TestLecroyMerge::everyLineEndEndsALine_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    // Data rows expected in the merged file, not counting its header.
    QTest::addColumn<int>("rows");
    const QByteArray channel1("0 1,5\n1 2,5\n2 3,5\n3 4,5\n4 5,5\n");
    const QByteArray channel2("0 7\n1 8\n2 9\n3 10\n4 11\n");
    const QByteArray export1 = TestWorkDir::read(TestWorkDir::fixture(QStringLiteral("files/data/lecroy_ascii_space.dat")));
    const QByteArray export2 =
        TestWorkDir::read(TestWorkDir::fixture(QStringLiteral("files/data/lecroy_ascii_space_ch2.dat")));
    // Each line end form gives three rows of data: blank channel files, tab channel files and
    // exports. Channel files hold five data lines each and the exports four.
    for (const char *end : {"\r", "\r\n", "\n"}) {
        const QByteArray e(end);
        const char *name = e == "\r" ? "CR" : e == "\n" ? "LF" : "CR LF";
        QTest::addRow("channel files, %s", name)
            << QByteArray(channel1).replace("\n", e) << QByteArray(channel2).replace("\n", e) << 5;
        QTest::addRow("tab channel files, %s", name) << QByteArray(channel1).replace("\n", e).replace(' ', '\t')
                                                     << QByteArray(channel2).replace("\n", e).replace(' ', '\t') << 5;
        // The export fixtures are stored with CR LF, so that pair is what gets replaced.
        QTest::addRow("exports, %s", name)
            << QByteArray(export1).replace("\r\n", e) << QByteArray(export2).replace("\r\n", e) << 4;
    }
    // The two inputs use different line ends, so each input's form must be found separately.
    QTest::newRow("a CR and a CR LF input together")
        << QByteArray(channel1).replace("\n", "\r") << QByteArray(channel2).replace("\n", "\r\n") << 5;
}

// Channel files and exports with LF, CR LF or CR line ends merge into the rows that
// their LF form gives, and the text reader reads them all.
void TestLecroyMerge::everyLineEndEndsALine()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(int, rows);
    // CR LF is turned into LF before lone CRs are. In the other order each CR LF would become two
    // LFs and add an empty line.
    const QByteArray lf1 = QByteArray(first).replace("\r\n", "\n").replace('\r', '\n');
    const QByteArray lf2 = QByteArray(second).replace("\r\n", "\n").replace('\r', '\n');
    const QStringList inputs{work->write(QStringLiteral("ends/C1e.dat"), first),
                             work->write(QStringLiteral("ends/C2e.dat"), second)};
    const QStringList lfInputs{work->write(QStringLiteral("lf/C1e.dat"), lf1), work->write(QStringLiteral("lf/C2e.dat"), lf2)};
    QString out;
    QString lfOut;
    QCOMPARE(LecroyMerger::merge(inputs, out), 0);
    QCOMPARE(LecroyMerger::merge(lfInputs, lfOut), 0);
    const QByteArray merged = TestWorkDir::read(out);
    QCOMPARE(merged, TestWorkDir::read(lfOut));
    // Rows plus one for the header. Every output line ends in CR LF whatever line ends the inputs
    // used.
    QCOMPARE(merged.count("\r\n"), rows + 1);

    // Reading the output with the text log reader checks that it parses as a log. It must give two
    // params, C1 and C2, each with one sample per data row; the TIME column is not counted among
    // them.
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    TextLogReader reader;
    quint32 counter = 0;
    const TextLogReader::Result result = reader.read(file, nullptr, nullptr, counter);
    QCOMPARE(int(result.status), int(TextLogReader::Status::Read));
    QCOMPARE(result.params.size(), 2);
    QCOMPARE(result.params.at(0)->nSamples(), rows);
    QCOMPARE(result.params.at(1)->nSamples(), rows);
}

// A channel file that opens as a LeCroy export but lost its column line is not merged
// as rows: its block would be taken for them.
void TestLecroyMerge::exportWithoutColumnLineIsRefused()
{
    // For each of the three export forms, the column line is cut out, so the export's header block
    // would sit where its rows begin.
    for (const char *form : {"space", "tab", "comma"}) {
        QByteArray bytes =
            TestWorkDir::read(TestWorkDir::fixture(QStringLiteral("files/data/lecroy_ascii_%1.dat").arg(form)));
        // If "\nTime" were missing, -1 + 1 gives 0, which the next check rejects. Otherwise column
        // points at the T.
        const int column = bytes.indexOf("\nTime") + 1;
        QVERIFY(column > 0);
        // Removes from the T through the next LF inclusive: the length is that LF's index plus
        // one, minus column.
        bytes.remove(column, bytes.indexOf('\n', column) + 1 - column);
        const QStringList inputs{channel(QStringLiteral("lecroy_C1run.dat"), QStringLiteral("C1run.dat")),
                                 work->write(QStringLiteral("scope/C2run.dat"), bytes)};
        FileOperations ops;
        QString out;
        QString failure;
        // The failure comes back in two ways: its code as the return value, and its message in the
        // optional string.
        QCOMPARE(ops.mergeLecroy(inputs, out, &failure), int(LecroyMerger::ExportWithoutColumnLine));
        QCOMPARE(failure, LecroyMerger::exportWithoutColumnLineText(inputs.at(1)));
        // The path in the message uses native separators, so on Windows it holds backslashes.
        QVERIFY(failure.contains(QDir::toNativeSeparators(inputs.at(1))));
        QVERIFY(!QFile::exists(out));
    }
}

void TestLecroyMerge::rowWithoutNumbersFailsWithoutOutput_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    // Index into inputs of the file named in the message.
    QTest::addColumn<int>("failingInput");
    // Line number counted from 1, from the top of that file.
    QTest::addColumn<int>("line");
    // The message, its %1 the line and its %2 the file.
    QTest::addColumn<QString>("text");
    // Two message templates. noNumbers is expected for rows that lack a time and a value.
    // ambiguous is expected for comma rows that split into more than two cells.
    const QString noNumbers = QStringLiteral("В строке %1 файла \"%2\" нет двух чисел (времени и значения).");
    const QString ambiguous = QStringLiteral("В строке %1 файла \"%2\" через запятую записано больше двух чисел: "
                                             "время и значение не отделить от их десятичных запятых.");
    const QByteArray tab("0\t7\r\n1\t8\r\n");
    QTest::newRow("tab, no value") << QByteArray("0\t1.5\r\n1\t\r\n") << tab << 0 << 2 << noNumbers;
    QTest::newRow("tab, time no number") << QByteArray("t\t1.5\r\n1\t2.5\r\n") << tab << 0 << 1 << noNumbers;
    // Decimal commas: the tab at the row's end keeps it in the tab form, whose value is
    // missing; its comma is no separator.
    QTest::newRow("tab, decimal commas, the value lost")
        << QByteArray("0,0E+00\t1,5\r\n1,0E-06\t\r\n") << QByteArray("0,0E+00\t7,1\r\n1,0E-06\t7,2\r\n") << 0 << 2
        << noNumbers;
    QTest::newRow("tab, a lone value with a decimal comma")
        << QByteArray("0,0E+00\t1,5\r\n0,5\t\r\n") << QByteArray("0,0E+00\t7,1\r\n1,0E-06\t7,2\r\n") << 0 << 2
        << noNumbers;
    QTest::newRow("tab, decimal commas, the value lost in the second input")
        << QByteArray("0,0E+00\t1,5\r\n1,0E-06\t2,5\r\n") << QByteArray("0,0E+00\t7,1\r\n1,0E-06\t\r\n") << 1
        << 2 << noNumbers;
    QTest::newRow("tab, decimal commas, the first row's value lost")
        << QByteArray("1,0E-06\t\r\n2,0E-06\t0,5\r\n") << tab << 0 << 1 << noNumbers;
    QTest::newRow("comma, text in the second input")
        << QByteArray("0,1.5\r\n1,2.5\r\n2,3.5\r\n") << QByteArray("0,7\r\n1,x\r\n2,9\r\n") << 1 << 2 << noNumbers;
    // Lines count from the file's first, the export's block included.
    QTest::newRow("comma export, a row of one cell")
        << TestWorkDir::read(TestWorkDir::fixture(QStringLiteral("files/data/lecroy_ascii_comma_no_value.dat")))
        << TestWorkDir::read(TestWorkDir::fixture(QStringLiteral("files/data/lecroy_ascii_comma.dat"))) << 0 << 7
        << noNumbers;
    // At commas, decimal commas cannot be told from the separator.
    QTest::newRow("comma, decimal commas") << QByteArray("1,5E-6,0,25\r\n2,5E-6,0,5\r\n")
                                           << QByteArray("1,5E-6,7,1\r\n2,5E-6,7,2\r\n") << 0 << 1 << ambiguous;
    QTest::newRow("comma, a decimal comma in the value only")
        << QByteArray("0,1.5\r\n1,2,5\r\n") << QByteArray("0,7\r\n1,8\r\n") << 0 << 2 << ambiguous;
    QTest::newRow("comma, decimal commas in the second input")
        << QByteArray("0,1.5\r\n1,2.5\r\n") << QByteArray("0,7\r\n1,8,5\r\n") << 1 << 2 << ambiguous;
}

void TestLecroyMerge::rowWithoutNumbersFailsWithoutOutput()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(int, failingInput);
    QFETCH(int, line);
    QFETCH(QString, text);
    const QStringList inputs{work->write(QStringLiteral("scope/C1run.dat"), first),
                             work->write(QStringLiteral("scope/C2run.dat"), second)};
    // An older output is placed ahead of time, so the test can show that a failing merge leaves it
    // as it was.
    const QString previous = work->write(QStringLiteral("scope/ALL_run.dat"), "previous\r\n");
    FileOperations ops;
    QString out;
    QString failure;
    QCOMPARE(ops.mergeLecroy(inputs, out, &failure), int(LecroyMerger::RowWithoutNumbers));
    // On failure out still receives the output path, which here is the file written above.
    QCOMPARE(out, previous);
    // The expected message carries the line number and the failing input's path in native
    // separators.
    QCOMPARE(failure, text.arg(line).arg(QDir::toNativeSeparators(inputs.at(failingInput))));
    // The old output stands, and nothing half-written is left beside it.
    QCOMPARE(TestWorkDir::read(previous), QByteArray("previous\r\n"));
    QCOMPARE(QDir(work->filePath(QStringLiteral("scope"))).entryList(QDir::Files | QDir::Hidden),
             (QStringList{QStringLiteral("ALL_run.dat"), QStringLiteral("C1run.dat"), QStringLiteral("C2run.dat")}));
}

// The second input has fewer rows than the first. Its missing value leaves the last field of row
// two empty: "1;2.5;".
void TestLecroyMerge::shorterFurtherInputGivesEmptyValue()
{
    const QString c1 = channel(QStringLiteral("lecroy_C1run.dat"), QStringLiteral("C1run.dat"));
    const QString c2 = channel(QStringLiteral("lecroy_C2short.dat"), QStringLiteral("C2run.dat"));
    QString out;
    QCOMPARE(LecroyMerger::merge({c1, c2}, out), 0);
    QCOMPARE(TestWorkDir::read(out), QByteArray("TIME;C1;C2\r\n0;1.5;7\r\n1;2.5;\r\n"));
}

// The second input has more rows than the first. Its extra rows are dropped, since the row count
// follows the first input.
void TestLecroyMerge::longerFurtherInputIsCut()
{
    const QString c1 = channel(QStringLiteral("lecroy_C1run.dat"), QStringLiteral("C1run.dat"));
    const QString c2 = channel(QStringLiteral("lecroy_C2long.dat"), QStringLiteral("C2run.dat"));
    QString out;
    QCOMPARE(LecroyMerger::merge({c1, c2}, out), 0);
    QCOMPARE(TestWorkDir::read(out), QByteArray("TIME;C1;C2\r\n0;1.5;7\r\n1;2.5;8\r\n"));
}

// A row with two blanks gives an empty C1 value, as in splitLine's "two blanks" case, while the
// time is kept.
void TestLecroyMerge::twoBlanksGiveEmptyValue()
{
    const QString c1 = channel(QStringLiteral("lecroy_C1twoblanks.dat"), QStringLiteral("C1run.dat"));
    const QString c2 = channel(QStringLiteral("lecroy_C2run.dat"), QStringLiteral("C2run.dat"));
    QString out;
    QCOMPARE(LecroyMerger::merge({c1, c2}, out), 0);
    QCOMPARE(TestWorkDir::read(out), QByteArray("TIME;C1;C2\r\n0;;7\r\n1;2.5;8\r\n"));
}

// A row that holds a tab is split at it, whatever the other rows use.
void TestLecroyMerge::tabRowIsSplitAtItsTab()
{
    const QString c1 = channel(QStringLiteral("lecroy_C1tab.dat"), QStringLiteral("C1run.dat"));
    const QString c2 = channel(QStringLiteral("lecroy_C2run.dat"), QStringLiteral("C2run.dat"));
    QString out;
    QCOMPARE(LecroyMerger::merge({c1, c2}, out), 0);
    QCOMPARE(TestWorkDir::read(out), QByteArray("TIME;C1;C2\r\n0;1.5;7\r\n1;2.5;8\r\n"));
}

void TestLecroyMerge::valuesCopiedAsText()
{
    // "\n" line ends, no final line end, decimal commas: all copied unchanged.
    const QString c1 = channel(QStringLiteral("lecroy_C1lf.dat"), QStringLiteral("C1x.dat"));
    const QString c2 = channel(QStringLiteral("lecroy_C3run.dat"), QStringLiteral("C2x.dat"));
    QString out;
    QCOMPARE(LecroyMerger::merge({c1, c2}, out), 0);
    QCOMPARE(QFileInfo(out).fileName(), QStringLiteral("ALL_x.dat"));
    QCOMPARE(TestWorkDir::read(out), QByteArray("TIME;C1;C2\r\n0;1,5;-1\r\n1;2,5;-2\r\n"));
}

// The header lists only the digits present, C1 and C3. No column is added for the missing channel
// 2.
void TestLecroyMerge::channelsOneAndThree()
{
    const QString c1 = channel(QStringLiteral("lecroy_C1run.dat"), QStringLiteral("C1run.dat"));
    const QString c3 = channel(QStringLiteral("lecroy_C3run.dat"), QStringLiteral("C3run.dat"));
    QString out;
    QCOMPARE(LecroyMerger::merge({c1, c3}, out), 0);
    QCOMPARE(TestWorkDir::read(out), QByteArray("TIME;C1;C3\r\n0;1.5;-1\r\n1;2.5;-2\r\n"));
}

void TestLecroyMerge::firstNameNotMatching()
{
    // The output's name comes from the first input; an input whose name does not
    // match adds no header column but still a value column.
    const QString a = channel(QStringLiteral("lecroy_C1run.dat"), QStringLiteral("trace.dat"));
    const QString c2 = channel(QStringLiteral("lecroy_C2run.dat"), QStringLiteral("C2run.dat"));
    QString out;
    QCOMPARE(LecroyMerger::merge({a, c2}, out), 0);
    QCOMPARE(QFileInfo(out).fileName(), QStringLiteral("ALL_.dat"));
    // With the first name not matching, the name part is empty, giving ALL_.dat. The header has
    // two fields while each row has three.
    QCOMPARE(TestWorkDir::read(out), QByteArray("TIME;C2\r\n0;1.5;7\r\n1;2.5;8\r\n"));
}

// An empty input list fails before any path is worked out: the return is 255, out keeps its old
// text and the expected debug message is logged.
void TestLecroyMerge::emptyListReturns255()
{
    FileOperations ops;
    QString out = QStringLiteral("unchanged");
    QTest::ignoreMessage(QtDebugMsg, "Ошибка: отсутствуют входные файлы");
    QCOMPARE(ops.mergeLecroy({}, out), 255);
    QCOMPARE(out, QStringLiteral("unchanged"));
}

// A missing second input gives 253, but out is still set to the output path that would have been
// written.
void TestLecroyMerge::missingInputReturns253WithoutOutput()
{
    const QString c1 = channel(QStringLiteral("lecroy_C1run.dat"), QStringLiteral("C1run.dat"));
    const QString missing = work->filePath(QStringLiteral("scope/C2run.dat"));
    FileOperations ops;
    QString out;
    QTest::ignoreMessage(QtDebugMsg,
                         QStringLiteral("Не удалось открыть файл для чтения: \"%1\"").arg(missing).toUtf8().constData());
    QCOMPARE(ops.mergeLecroy({c1, missing}, out), 253);
    QCOMPARE(out, QDir(work->path()).filePath(QStringLiteral("scope/ALL_run.dat")));
    QVERIFY(!QFile::exists(out)); // inputs are opened before the output is created
    // Only the first input is left in the folder: no output and no partly written file.
    QCOMPARE(QDir(work->filePath(QStringLiteral("scope"))).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("C1run.dat")});
}

// A folder standing at the output path makes creating the output fail with 254. The message names
// only the file name, and the folder is left in place.
void TestLecroyMerge::outputNotCreatedReturns254()
{
    const QString c1 = channel(QStringLiteral("lecroy_C1run.dat"), QStringLiteral("C1run.dat"));
    QDir().mkpath(work->filePath(QStringLiteral("scope/ALL_run.dat")));
    FileOperations ops;
    QString out;
    QTest::ignoreMessage(QtDebugMsg, "Не удалось создать результирующий файл: \"ALL_run.dat\"");
    QCOMPARE(ops.mergeLecroy({c1}, out), 254);
    QCOMPARE(out, QDir(work->path()).filePath(QStringLiteral("scope/ALL_run.dat")));
    QVERIFY(QFileInfo(out).isDir());
}

void TestLecroyMerge::existingOutputReplaced()
{
    const QString c1 = channel(QStringLiteral("lecroy_C1run.dat"), QStringLiteral("C1run.dat"));
    // The old text is 33 bytes and the new output 23. Matching exactly shows the file is replaced
    // as a whole, with no old bytes left at its end.
    work->write(QStringLiteral("scope/ALL_run.dat"), "old old old old old old old old\r\n");
    QString out;
    QCOMPARE(LecroyMerger::merge({c1}, out), 0);
    QCOMPARE(TestWorkDir::read(out), QByteArray("TIME;C1\r\n0;1.5\r\n1;2.5\r\n"));
}

// First, a Cancel already pending at the start stops the merge at its first poll. The old output
// and the three files in the folder remain.
void TestLecroyMerge::cancelFlagPolledOncePerRow()
{
    const QString c1 = channel(QStringLiteral("lecroy_C1run.dat"), QStringLiteral("C1run.dat"));
    const QString c2 = channel(QStringLiteral("lecroy_C2run.dat"), QStringLiteral("C2run.dat"));
    work->write(QStringLiteral("scope/ALL_run.dat"), "previous\r\n");
    FileOperations ops;
    ops.cancelRequested = true; // a Cancel pending when the merge starts
    QString out;
    QCOMPARE(ops.mergeLecroy({c1, c2}, out), int(LecroyMerger::Cancelled));
    QCOMPARE(int(LecroyMerger::Cancelled), 252);
    QVERIFY(!ops.cancelRequested); // the poll cleared it
    QCOMPARE(TestWorkDir::read(out), QByteArray("previous\r\n"));
    QCOMPARE(QDir(work->filePath(QStringLiteral("scope"))).entryList(QDir::Files | QDir::Hidden).size(), 3);

    // The core polls before every row.
    int polls = 0;
    // The callable returns true on its second call. It lets the first row through and cancels
    // before the second, so two polls for a two-row input shows one poll per row.
    ProgressPoll poll([&polls] { return ++polls == 2; }, ProgressPoll::Show());
    LecroyMerger::Hooks hooks;
    hooks.progress = &poll;
    QCOMPARE(LecroyMerger::merge({c1, c2}, out, hooks), 252);
    QCOMPARE(polls, 2);
    // The row already handled before the cancel never reaches the output, which still holds the
    // previous text.
    QCOMPARE(TestWorkDir::read(out), QByteArray("previous\r\n"));
}

void TestLecroyMerge::scriptedCancelDiscardsOutput()
{
    // Twenty thousand lines per input keep the merge running long enough for the dialog to show
    // and be clicked before the end.
    QByteArray big;
    for (int i = 0; i < 20000; ++i)
        big += QByteArray::number(i) + " " + QByteArray::number(i * 0.5) + "\r\n";
    const QString c1 = work->write(QStringLiteral("scope/C1big.dat"), big);
    const QString c2 = work->write(QStringLiteral("scope/C2big.dat"), big);
    // With a delay of 0 the dialog shows at once, giving the canceller something to find.
    FileOperations::setProgressDelay(0);
    FileOperations ops;
    // Created before the merge starts, its zero-interval timer fires whenever events are processed
    // while the merge runs.
    ProgressCanceller canceller;
    QString out;
    QCOMPARE(ops.mergeLecroy({c1, c2}, out), 252);
    QCOMPARE(canceller.clicks, 1);
    // Checks the text on the dialog's own Cancel button against the expected label.
    QCOMPARE(canceller.buttonText, QStringLiteral("Отмена"));
    QVERIFY(!ops.cancelRequested);
    // Cancelling with no earlier output leaves no output at all, and only the two inputs remain in
    // the folder.
    QVERIFY(!QFile::exists(out));
    QCOMPARE(QDir(work->filePath(QStringLiteral("scope"))).entryList(QDir::Files | QDir::Hidden),
             (QStringList{QStringLiteral("C1big.dat"), QStringLiteral("C2big.dat")}));
    // The dialog is released when the merge ends.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<QProgressDialog *>(w));
}

void TestLecroyMerge::progressDialogLabelAndRun()
{
    // Two thousand identical-value lines per input, for three inputs with digits 1, 2 and 4.
    QByteArray lines;
    for (int i = 0; i < 2000; ++i)
        lines += QByteArray::number(i) + " 1\r\n";
    const QString c1 = work->write(QStringLiteral("scope/C1p.dat"), lines);
    const QString c2 = work->write(QStringLiteral("scope/C2p.dat"), lines);
    const QString c4 = work->write(QStringLiteral("scope/C4p.dat"), lines);
    FileOperations::setProgressDelay(0);
    FileOperations ops;
    // Watch the dialog without cancelling: record its label and range.
    QStringList labels;
    // Starts at -1, so a dialog that was never seen fails the comparison with 100.
    int maximum = -1;
    bool modal = false;
    QTimer watcher;
    watcher.setInterval(0);
    connect(&watcher, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QProgressDialog *>(w))
                if (d->isVisible() && labels.isEmpty()) {
                    labels.append(d->labelText());
                    maximum = d->maximum();
                    // Counted as modal only when the dialog is window-modal and has no parent
                    // widget.
                    modal = d->windowModality() == Qt::WindowModal && !d->parentWidget();
                }
    });
    watcher.start();
    QString out;
    QCOMPARE(ops.mergeLecroy({c1, c2, c4}, out), 0);
    watcher.stop();
    // The label shows the first input's full path, then the other inputs' file names joined with
    // '+'.
    QCOMPARE(labels, QStringList{QStringLiteral("Чтение файла \"%1+C2p.dat+C4p.dat\"...").arg(c1)});
    // The range runs to 100, not to the 2000 rows.
    QCOMPARE(maximum, 100);
    QVERIFY(modal);
    const QList<QByteArray> rows = TestWorkDir::read(out).split('\n');
    // A header and 2000 rows make 2001 lines. Splitting at '\n' adds an empty piece after the
    // final line end, giving 2002.
    QCOMPARE(rows.size(), 2002); // header, 2000 rows, nothing after the last line end
    QCOMPARE(rows.first(), QByteArray("TIME;C1;C2;C4\r"));
    // Index 0 is the header, so index 2000 is the last data row, the one for i = 1999.
    QCOMPARE(rows.at(2000), QByteArray("1999;1;1;1\r"));
}

void TestLecroyMerge::batchModeRunsWithoutDialog()
{
    const QString c1 = channel(QStringLiteral("lecroy_C1run.dat"), QStringLiteral("C1run.dat"));
    // A delay of 0 would otherwise show the dialog at once. This makes batch mode alone the reason
    // none appears.
    FileOperations::setProgressDelay(0);
    FileOperations ops;
    ops.batchMode = true;
    // In batch mode createProgressDialog gives no dialog, yet the merge below still runs and
    // writes the same output.
    QVERIFY(!ops.createProgressDialog(QStringLiteral("x")));
    QString out;
    QCOMPARE(ops.mergeLecroy({c1}, out), 0);
    QCOMPARE(TestWorkDir::read(out), QByteArray("TIME;C1\r\n0;1.5\r\n1;2.5\r\n"));
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<QProgressDialog *>(w));
}

VORANTIX_TEST_MAIN(TestLecroyMerge)

#include "tst_lecroymerge.moc"
