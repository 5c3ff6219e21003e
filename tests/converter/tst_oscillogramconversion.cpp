// Oscillograms as the instruments write them (LeCroy ASCII exports, Tektronix
// 6-column and CR-only files), each converted by the per-file worker under its panel's
// filter: the CSDF file names the channel and holds every point, its time in seconds
// and its value.
#include "converter/processfile.h"
#include "converter/runinputs.h"

#include "converterwindow.h"
#include "dialogscript.h"
#include "testapp.h"
#include "testworkdir.h"

#include <QDir>
#include <QFileDialog>
#include <QLoggingCategory>
#include <QPushButton>
#include <QtTest>

#include <cmath>

using Doubles = QVector<double>;

namespace {

struct Csdf
{
    QString names; // the "#N" line
    Doubles xRange; // XBEGIN and XEND
    Doubles times;
    Doubles values;
};

// The records of a one-channel CSDF file: "#C <time> 1" and the value on the next line.
Csdf readCsdf(const QString &path)
{
    Csdf out;
    const QList<QByteArray> lines = TestWorkDir::read(path).split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        if (line.startsWith("XBEGIN='")) {
            for (const QByteArray &part : line.split(' '))
                out.xRange << part.mid(part.indexOf('\'') + 1).chopped(1).toDouble();
        }
        else if (line == "#N" && i + 1 < lines.size())
            out.names = QString::fromLatin1(lines.at(i + 1));
        else if (line.startsWith("#C ") && i + 1 < lines.size()) {
            out.times << line.split(' ').value(1).toDouble();
            out.values << lines.at(i + 1).toDouble();
        }
    }
    return out;
}

// Times are written with 8 significant digits, values with 7 decimals.
bool near(const Doubles &actual, const Doubles &expected, bool relative)
{
    if (actual.size() != expected.size())
        return false;
    for (int i = 0; i < actual.size(); ++i) {
        const double bound = relative ? 1e-7 * std::abs(expected.at(i)) : 5e-8;
        if (std::abs(actual.at(i) - expected.at(i)) > bound)
            return false;
    }
    return true;
}

// The per-file worker on a fixture copied below `work` into in/, for a panel of one
// channel of the type; the CSDF file goes to out/. Returns its failure text.
QString convertFixture(const TestWorkDir &work, const QString &fixture, int fileType)
{
    const QString out = work.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    // A channel file name of its own, so that the LeCroy filter finds no sibling.
    const QString input = work.write(QStringLiteral("in/") + fixture,
                                     TestWorkDir::read(TestWorkDir::fixture(QStringLiteral("files/data/") + fixture)));
    KitInputs kit;
    kit.files = QStringList{input};
    kit.fileType = fileType;
    kit.channelCount = 1;
    return processFile(input, QFileInfo(input).completeBaseName(), fileType, kit, out, QString(), QString());
}

} // namespace

class TestOscillogramConversion : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("vorantix.files.debug=false")); }
    void csdfHoldsTheCapture_data();
    void csdfHoldsTheCapture();
    void exportOfTheScopesSuffixesChosenInThePanel_data();
    void exportOfTheScopesSuffixesChosenInThePanel();
    void refusedCaptureIsAFailedFile_data();
    void refusedCaptureIsAFailedFile();
    void plainLogShapedLikeACaptureConverts_data();
    void plainLogShapedLikeACaptureConverts();
};

void TestOscillogramConversion::csdfHoldsTheCapture_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("fileType");
    QTest::addColumn<QString>("names");
    QTest::addColumn<Doubles>("times");
    QTest::addColumn<Doubles>("values");

    const Doubles lecroyTimes{-2.5e-6, -2.4e-6, -2.3e-6, -2.2e-6};
    const Doubles lecroyValues{0.00218448, -0.0015625, 0.125, 1.5};
    for (const char *form : {"space", "tab", "comma"})
        QTest::addRow("LeCroy %s form", form) << QStringLiteral("lecroy_ascii_%1.dat").arg(QLatin1String(form)) << 7
                                              << "'\"Ampl\"'" << lecroyTimes << lecroyValues;
    // The second segment's points follow the first's on the time axis.
    QTest::newRow("LeCroy, two segments") << QStringLiteral("lecroy_ascii_two_segments.dat") << 7 << "'\"Ampl\"'"
                                          << Doubles{1e-6, 2e-6, 3e-6, 4e-6, 5e-6, 6e-6}
                                          << Doubles{0.5, 0.25, -0.75, 2, 3, 4};
    Doubles tdsTimes;
    Doubles tdsValues;
    for (int i = 0; i < 20; ++i) {
        tdsTimes << -0.05 + i * 0.02;
        tdsValues << (i % 7) * 0.04 - 0.12;
    }
    QTest::newRow("Tektronix 6-column") << QStringLiteral("tek_tds_6column.csv") << 8 << "'\"CH1\"'" << tdsTimes
                                        << tdsValues;
    QTest::newRow("Tektronix CSV with CR line ends") << QStringLiteral("tek_cr_only.csv") << 8 << "'\"CH2\"'"
                                                     << Doubles{-5, -4.5, -4, -3.5} << Doubles{0, 0.25, 0.5, -1};
}

void TestOscillogramConversion::csdfHoldsTheCapture()
{
    QFETCH(QString, fixture);
    QFETCH(int, fileType);
    QFETCH(Doubles, times);
    QFETCH(Doubles, values);
    TestWorkDir work;
    QCOMPARE(convertFixture(work, fixture, fileType), QString());

    const Csdf csdf = readCsdf(work.filePath(QStringLiteral("out/") + QFileInfo(fixture).completeBaseName()
                                             + QStringLiteral(".csd")));
    QTEST(csdf.names, "names");
    QVERIFY2(near(csdf.times, times, true), qPrintable(QStringLiteral("%1 times").arg(csdf.times.size())));
    QVERIFY2(near(csdf.values, values, false), qPrintable(QStringLiteral("%1 values").arg(csdf.values.size())));
    // XBEGIN and XEND (7 significant digits) are the first and the last time.
    QCOMPARE(csdf.xRange.size(), 2);
    QVERIFY(std::abs(csdf.xRange.at(0) - times.first()) <= 1e-6 * std::abs(times.first()));
    QVERIFY(std::abs(csdf.xRange.at(1) - times.last()) <= 1e-6 * std::abs(times.last()));
}

void TestOscillogramConversion::exportOfTheScopesSuffixesChosenInThePanel_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("fileType");
    QTest::newRow("LeCroy type, .txt export") << "lecroy_ascii_tab.dat" << "scope_a.txt" << 7;
    QTest::newRow("LeCroy type, .csv export") << "lecroy_ascii_comma.dat" << "scope_a.csv" << 7;
    QTest::newRow("automatic, .csv export") << "lecroy_ascii_comma.dat" << "scope_a.csv" << 0;
}

// A LeCroy export saved under the name the scope gives it, typed into the panel's
// dialog under a type, is converted by the LeCroy rules in a sequence run.
void TestOscillogramConversion::exportOfTheScopesSuffixesChosenInThePanel()
{
    QFETCH(QString, fixture);
    QFETCH(QString, name);
    QFETCH(int, fileType);
    TestWorkDir work;
    const QString out = work.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    const QString input = work.write(QStringLiteral("in/") + name,
                                     TestWorkDir::read(TestWorkDir::fixture(QStringLiteral("files/data/") + fixture)));
    ConverterWindow c;
    DialogScript script;
    script.add([&](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        if (!dialog)
            return false;
        dialog->setDirectory(QFileInfo(input).path());
        dialog->selectNameFilter(dialog->nameFilters().value(fileType));
        if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            edit->setText(name);
        static_cast<QDialog *>(dialog)->accept();
        return true;
    });
    c.kit(0)->findChild<QPushButton *>(QStringLiteral("selectFiles"))->click();
    QCOMPARE(script.pending(), 0);
    QCOMPARE(c.kit(0)->files.size(), 1);
    QCOMPARE(QFileInfo(c.kit(0)->files.first()).fileName(), name);
    QCOMPARE(c.kit(0)->fileType, fileType);

    c.setKit(0, c.kit(0)->files, fileType, 1);
    c.setResult(out);
    // An error box, should the file not be read as a LeCroy export.
    script.messageBox();
    c.start();
    QVERIFY(c.waitForRuns(1));
    QCOMPARE(script.seenBoxes(), QStringList());
    const Csdf csdf = readCsdf(out + QLatin1Char('/') + QFileInfo(name).completeBaseName() + QStringLiteral(".csd"));
    QCOMPARE(csdf.names, QStringLiteral("'\"Ampl\"'"));
    QVERIFY(near(csdf.times, Doubles{-2.5e-6, -2.4e-6, -2.3e-6, -2.2e-6}, true));
    QVERIFY(near(csdf.values, Doubles{0.00218448, -0.0015625, 0.125, 1.5}, false));
}

void TestOscillogramConversion::refusedCaptureIsAFailedFile_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("fileType");
    for (int type : {0, 2, 7, 8})
        QTest::addRow("TDS, its head line and garbage, type %d", type) << "tek_tds_head_then_garbage.csv" << type;
    for (int type : {0, 7, 8}) {
        QTest::addRow("TDS, a row without its value, type %d", type) << "tek_tds_row_without_value.csv" << type;
        QTest::addRow("TDS, its first line cut, type %d", type) << "tek_tds_first_line_cut.csv" << type;
        QTest::addRow("LeCroy export without its column line, type %d", type)
            << "lecroy_ascii_comma_no_column_line.dat" << type;
    }
}

// A capture that its oscilloscope's rules refuse is a file that failed: no CSDF file.
void TestOscillogramConversion::refusedCaptureIsAFailedFile()
{
    QFETCH(QString, fixture);
    QFETCH(int, fileType);
    TestWorkDir work;
    QCOMPARE(convertFixture(work, fixture, fileType),
             QStringLiteral("Не удалось открыть файл: %1").arg(work.filePath(QStringLiteral("in/") + fixture)));
    QCOMPARE(QDir(work.filePath(QStringLiteral("out"))).entryList(QDir::Files), QStringList());
}

void TestOscillogramConversion::plainLogShapedLikeACaptureConverts_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("fileType");
    QTest::addColumn<int>("channels");
    const QByteArray rows(",,,3,4\r\n0,1,2,3,4\r\n1,1,2,5,6\r\n");
    const QByteArray lecroy("LECROY_CH1;B;C\r\n0;1;2\r\n1;2;3\r\n");
    for (int type : {0, 2, 4})
        QTest::addRow("every row of five cells, type %d", type) << rows << type << 4;
    for (int type : {2, 3})
        QTest::addRow("a first cell beginning with LECROY, type %d", type) << lecroy << type << 2;
}

// A plain log whose rows look like a capture's, or whose first cell begins with an
// instrument's name, is converted as the log it is, every column a channel.
void TestOscillogramConversion::plainLogShapedLikeACaptureConverts()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, fileType);
    QFETCH(int, channels);
    TestWorkDir work;
    const QString out = work.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    const QString input = work.write(QStringLiteral("in/log.csv"), bytes);
    KitInputs kit;
    kit.files = QStringList{input};
    kit.fileType = fileType;
    kit.channelCount = channels;
    QCOMPARE(processFile(input, QStringLiteral("log"), fileType, kit, out, QString(), QString()), QString());
    const Csdf csdf = readCsdf(out + QStringLiteral("/log.csd"));
    QCOMPARE(csdf.xRange.size(), 2);
}

VORANTIX_TEST_MAIN(TestOscillogramConversion)
#include "tst_oscillogramconversion.moc"
