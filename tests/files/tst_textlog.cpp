/*
 * Exercises the text log reader straight on bytes and fixture files, and through FileOperations on
 * files written to a scratch directory. readFrom runs one TextLogReader pass and wraps its result
 * in an Outcome, which owns the parameters and points at them only when the status is Read;
 * readBytes and readFixture feed it from a QBuffer or a fixture file. The data-driven cases pair
 * input bytes either with the expected names, sample columns, key offset and step, or with a
 * status and its user message. The FileOperations cases check the LastFile setting, exact sample
 * reservation, the status signal and that a refused or failed read leaves no list behind.
 */
#include "data/configentry.h"
#include "data/logparam.h"
#include "data/settings.h"
#include "files/fileoperations.h"
#include "data/paramlist.h"
#include "files/textlogopen.h"
#include "files/textlogreader.h"

#include "paramcolumns.h"
#include "testapp.h"
#include "testworkdir.h"

#include <QBuffer>
#include <QDir>
#include <QTextCodec>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(TextLogReader::Status)

namespace {

// Holds one read's result. owner keeps the parameters alive, and params stays null unless the
// status is Read, so tests check params to learn whether a read succeeded.
struct Outcome
{
    TextLogReader::Status status = TextLogReader::Status::Read;
    QString error; // the user's text for the status
    ParamList owner;
    const QVector<LogParam *> *params = nullptr; // the parameters when read
};

// A blockSize above 0 replaces the reader's block size, so tests can force rows across block
// edges. config, when given, is applied to the parameters read. No progress poll is passed, so
// nothing cancels the read. The message comes from textLogMessage for every status and is empty
// for a successful read.
Outcome readFrom(QIODevice &device, const TextLogOptions &options = TextLogOptions(), int blockSize = 0,
                 const QVector<ConfigEntry *> *config = nullptr)
{
    TextLogReader reader(options);
    if (blockSize > 0)
        reader.setBlockSize(blockSize);
    quint32 counter = 0;
    TextLogReader::Result result = reader.read(device, config, nullptr, counter);
    Outcome outcome;
    outcome.status = result.status;
    outcome.error = textLogMessage(result);
    outcome.owner = std::move(result.params);
    // On any status but Read the reader must hand back an empty list. The QVERIFY sits in a lambda
    // because, on failure, QVERIFY returns from its enclosing function, which must therefore
    // return void and not an Outcome.
    if (outcome.status == TextLogReader::Status::Read)
        outcome.params = &outcome.owner.items();
    else
        [&] { QVERIFY(outcome.owner.isEmpty()); }();
    return outcome;
}

// QBuffer points at a non-const QByteArray, hence the local copy, which stays alive for the whole
// read.
Outcome readBytes(const QByteArray &bytes, const TextLogOptions &options = TextLogOptions(), int blockSize = 0)
{
    QByteArray content = bytes;
    QBuffer device(&content);
    device.open(QIODevice::ReadOnly);
    return readFrom(device, options, blockSize);
}

// Fixtures are looked up under files/data/. A fixture that cannot be opened gives a default
// Outcome, whose params is null.
Outcome readFixture(const QString &name)
{
    QFile file(TestWorkDir::fixture(QStringLiteral("files/data/") + name));
    if (!file.open(QIODevice::ReadOnly))
        return Outcome();
    return readFrom(file);
}

// Encodes text in the single-byte Windows-1251 code page, so inputs carry Cyrillic bytes that are
// not UTF-8.
QByteArray cp1251(const QString &text)
{
    return QTextCodec::codecForName("windows-1251")->fromUnicode(text);
}

} // namespace

class TestTextLog : public QObject
{
    Q_OBJECT
private slots:
    // Moves the global colour index off its start before each test. A read that went on from that
    // index instead of restarting would give layouts a first colour other than the red it expects.
    void init() { graphColourIndex = 7; }

    void layouts_data();
    void layouts();
    void blockEdgesChangeNothing();
    void errors_data();
    void errors();
    void savedCsvInWindows1251();
    void ticksKeysAreSeconds();
    void formulaCellsSetScalingFromFirstRow();
    void dateColumnIsHiddenTimeColumn();
    void generatedAxisNumbersPoints();
    void encodings_data();
    void encodings();
    void configRowsApplyInOrder();
    void batchReadStoresLastFileAndReservesExactly();
    void failedReadLeavesNoListAndNoLastFile();
    void unreadableFileGivesItsError();
    void timesNotFiniteAreRefused_data();
    void timesNotFiniteAreRefused();
};

// keyOffset is the first time value and keyStep the difference between the first two, or 1 when
// there is a single data row. In the first row no header is found, so the names are generated and
// the first column is the time: offset 1, step 4 − 1 = 3, and the decimal commas read as 2.5 and
// 5.5.
void TestTextLog::layouts_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<Columns>("samples");
    QTest::addColumn<double>("keyOffset");
    QTest::addColumn<double>("keyStep");

    QTest::newRow("no header, ';' with decimal commas")
        << QByteArray("1;2,5;3\n4;5,5;6\n") << QStringList{"CH1", "CH2"} << Columns{{2.5, 5.5}, {3, 6}} << 1.0 << 3.0;
    QTest::newRow("header and time column")
        << QByteArray("Time;A;B\n0;1;2\n10;3;4\n20;5;6\n") << QStringList{"A", "B"} << Columns{{1, 3, 5}, {2, 4, 6}}
        << 0.0 << 10.0;
    QTest::newRow("CR LF line ends") << QByteArray("Time;A\r\n0;1\r\n2;3\r\n") << QStringList{"A"} << Columns{{1, 3}} << 0.0
                                     << 2.0;
    QTest::newRow("empty lines are skipped")
        << QByteArray("Time;A\n0;1\n\n1;2\r\n\r\n2;3\n") << QStringList{"A"} << Columns{{1, 2, 3}} << 0.0 << 1.0;
    QTest::newRow("last line without line end") << QByteArray("Time;A\n0;1\n1;2") << QStringList{"A"} << Columns{{1, 2}}
                                                << 0.0 << 1.0;
    QTest::newRow("one data row keeps step 1") << QByteArray("Time;A\n5;1\n") << QStringList{"A"} << Columns{{1}} << 5.0
                                               << 1.0;
    // Cells missing from a short row read as 0: the row "1;3" gives B 0, and the row "2" gives
    // both A and B 0.
    QTest::newRow("short rows give 0 for missing cells")
        << QByteArray("Time;A;B\n0;1;2\n1;3\n2\n") << QStringList{"A", "B"} << Columns{{1, 3, 0}, {2, 0, 0}} << 0.0
        << 1.0;
    QTest::newRow("short second row: missing time is 0")
        << QByteArray("Time;A;B\n4;1;2\n\n") << QStringList{"A", "B"} << Columns{{1}, {2}} << 4.0 << 1.0;
    QTest::newRow("extra cells are ignored") << QByteArray("Time;A\n0;1;9;9\n1;2;9\n") << QStringList{"A"}
                                             << Columns{{1, 2}} << 0.0 << 1.0;
    // Cells read as number conversion reads them. Blanks around " 2 ", a sign, an exponent and
    // "inf" all pass, while "abc", "1,2,3", "12x" and an empty cell each give 0.
    QTest::newRow("awkward cells read as Qt reads them")
        << QByteArray("Time;A;B;C;D;E;F\n0;1,5; 2 ;+3;1e3;abc;\n1;-0,25;inf;1,2,3;-1E-2;12x;7\n")
        << QStringList{"A", "B", "C", "D", "E", "F"}
        << Columns{{1.5, -0.25}, {2, qInf()}, {3, 0}, {1000, -0.01}, {0, 0}, {0, 7}} << 0.0 << 1.0;
    QTest::newRow("comma delimiter, decimal points")
        << QByteArray("Time,A,B\n0,1.5,2\n1,2.5,3\n") << QStringList{"A", "B"} << Columns{{1.5, 2.5}, {2, 3}} << 0.0 << 1.0;
    QTest::newRow("tab delimiter") << QByteArray("Time\tA\n0\t1,5\n1\t2\n") << QStringList{"A"} << Columns{{1.5, 2}} << 0.0
                                   << 1.0;
    QTest::newRow("blank delimiter (LeCroy channel)")
        << QByteArray("0 1.5\n1 2.5\n2 3.5\n") << QStringList{"CH1"} << Columns{{1.5, 2.5, 3.5}} << 0.0 << 1.0;
    // Every data line holds two ';' and two ','. The tie goes to ';', so the commas stay decimal
    // marks and A reads 1.5 and 3.5.
    QTest::newRow("ties go to ';'") << QByteArray("Time;A;B\n0;1,5;2,5\n1;3,5;4,5\n") << QStringList{"A", "B"}
                                    << Columns{{1.5, 3.5}, {2.5, 4.5}} << 0.0 << 1.0;
    // Lines above the header are passed over. The header is the line just above the first data
    // line, here "Time;A".
    QTest::newRow("title line above the header")
        << QByteArray("Log 13.10.2025\nTime;A\n0;1\n1;2\n") << QStringList{"A"} << Columns{{1, 2}} << 0.0 << 1.0;
    // A text row after the data still counts as a row: "end;x" adds a third sample of 0 to A
    // without changing the step of 1.
    QTest::newRow("text row after the data reads as zeros")
        << QByteArray("Time;A\n0;1\n1;2\nend;x\n") << QStringList{"A"} << Columns{{1, 2, 0}} << 0.0 << 1.0;
    // With the time taken from the second column, the offset is 100 and the step 150 − 100 = 50.
    // The two leading columns give no parameter, which leaves only U.
    QTest::newRow("program CSV: time from the second column")
        << QByteArray("\xb9 \xf2\xee\xf7\xea\xe8;\xc2\xf0\xe5\xec\xff, \xec\xf1\xe5\xea;U\n0;100;1\n1;150;2\n")
        << QStringList{"U"} << Columns{{1, 2}} << 100.0 << 50.0;

    // The first line carries commas and no ';', yet ';' must be chosen for the file. Its 150 rows
    // give A = 2 × i over keys 0, 1, 2, and so on.
    QByteArray longFile("x,y,z,w\nTime;A\n");
    for (int i = 0; i < 150; ++i)
        longFile += QByteArray::number(i) + ";" + QByteArray::number(i * 2) + "\n";
    QVector<double> doubled;
    for (int i = 0; i < 150; ++i)
        doubled << i * 2;
    QTest::newRow("delimiter from lines 98 to 100") << longFile << QStringList{"A"} << Columns{doubled} << 0.0 << 1.0;
}

void TestTextLog::layouts()
{
    QFETCH(QByteArray, content);
    const Outcome outcome = readBytes(content);
    QCOMPARE(outcome.error, QString());
    QVERIFY(outcome.params);
    const QVector<LogParam *> &params = *outcome.params;
    QTEST(names(params), "names");
    QTEST(columns(params), "samples");
    // Each parameter covers its whole sample range: begin 0, end at the last index, and count
    // equal to the sample count, with keys counted in milliseconds.
    for (const LogParam *p : params) {
        QTEST(p->keyOffset, "keyOffset");
        QTEST(p->keyStep, "keyStep");
        QCOMPARE(p->keysInMsec, 1);
        QCOMPARE(p->count, p->nSamples());
        QCOMPARE(p->end, p->nSamples() - 1);
        QCOMPARE(p->begin, 0);
    }
    // Every read starts the default colours again.
    QCOMPARE(params.first()->colour, QColor("#ff0000"));
}

void TestTextLog::blockEdgesChangeNothing()
{
    QByteArray content("Time;A;B\r\n");
    // Row i holds i, "i,25" and, unless i % 7 == 3, the value -3. When i % 7 == 3 the last cell is
    // empty and reads 0. A blank CR LF line follows rows 0, 50, 100 and so on.
    for (int i = 0; i < 300; ++i) {
        content += QByteArray::number(i) + ";" + QByteArray::number(i) + ",25;" + (i % 7 == 3 ? "" : "-3") + "\r\n";
        if (i % 50 == 0)
            content += "\r\n";
    }
    const Outcome whole = readBytes(content);
    QVERIFY(whole.params);
    // Blocks of 16 and 17 bytes cut almost every row, cell and CR LF pair at some point. Every
    // block size must give exactly the columns of a read with the default block size.
    for (int size : {16, 17, 64, 1000}) {
        const Outcome pieces = readBytes(content, TextLogOptions(), size);
        QVERIFY(pieces.params);
        QCOMPARE(columns(*pieces.params), columns(*whole.params));
    }
    // There are 300 samples because the six blank lines, after rows 0 to 250, are skipped and not
    // counted as rows.
    QCOMPARE(whole.params->first()->nSamples(), 300);
}

void TestTextLog::errors_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<TextLogReader::Status>("status");
    QTest::addColumn<QString>("error");
    using S = TextLogReader::Status;

    QByteArray hundredHeaders;
    for (int i = 0; i < 100; ++i)
        hundredHeaders += "a;b\n";
    // An empty file has no line to find a delimiter in, so it ends with NoDelimiter, like a file
    // whose lines hold none.
    QTest::newRow("empty file") << QByteArray() << S::NoDelimiter << "Delimiter not detected";
    QTest::newRow("no delimiter") << QByteArray("abc\ndef\n") << S::NoDelimiter << "Delimiter not detected";
    QTest::newRow("no data line") << QByteArray("a;b\nc;d\n") << S::NoDataLine
                                  << "Данные не обнаружены в файле. Код ошибки: -1";
    QTest::newRow("data after line 100") << hundredHeaders + "1;2\n" << S::NoDataLine
                                         << "Данные не обнаружены в файле. Код ошибки: -1";
    // The line just above the first data line is taken as the header. A title without the
    // delimiter is one cell and gives OneHeaderCell.
    QTest::newRow("line before data has no delimiter") << QByteArray("title\n1;2;3\n") << S::OneHeaderCell
                                                       << "Формат данных не распознан";
    // A header of only the point-number and milliseconds columns leaves no parameter column. With
    // a generated axis the same header reads.
    QTest::newRow("only the leading columns") << cp1251(QStringLiteral("№ точки;Время, мсек\n0;0\n1;1\n"))
                                              << S::NoParameterColumn << "Указанный диапазон не найден";
}

void TestTextLog::errors()
{
    QFETCH(QByteArray, content);
    const Outcome outcome = readBytes(content);
    QTEST(outcome.status, "status");
    QTEST(outcome.error, "error");
    // A failed read must give no parameter pointer, whatever its status.
    QVERIFY(!outcome.params);
}

void TestTextLog::savedCsvInWindows1251()
{
    const Outcome outcome = readFixture(QStringLiteral("text_saved_1251.csv"));
    QCOMPARE(outcome.error, QString());
    const QVector<LogParam *> *list = outcome.params;
    QCOMPARE(names(*list), (QStringList{QStringLiteral("Напряжение"), QStringLiteral("Ток")}));
    QCOMPARE(columns(*list), (Columns{{1.5, 2.5, 3.5}, {-2, -3, -4}}));
    QCOMPARE(list->at(1)->keyStep, 10.0);
}

void TestTextLog::ticksKeysAreSeconds()
{
    const Outcome outcome = readFixture(QStringLiteral("text_ticks.csv"));
    QCOMPARE(outcome.error, QString());
    const QVector<LogParam *> *list = outcome.params;
    QCOMPARE(names(*list), (QStringList{"A", "B"}));
    // keysInMsec 0 marks keys in seconds, against the 1 that every layouts row gives. The offset
    // 0.5 and the step 1 are in those seconds.
    QCOMPARE(list->at(0)->keysInMsec, 0);
    QCOMPARE(list->at(0)->keyOffset, 0.5);
    QCOMPARE(list->at(1)->keyStep, 1.0);
    QCOMPARE(columns(*list), (Columns{{1, 3}, {2, 4}}));
}

void TestTextLog::formulaCellsSetScalingFromFirstRow()
{
    const Outcome outcome = readFixture(QStringLiteral("text_calc_formulas.csv"));
    QCOMPARE(outcome.error, QString());
    const QVector<LogParam *> *list = outcome.params;
    QCOMPARE(names(*list), (QStringList{"U", "I", "N"}));
    QCOMPARE(columns(*list), (Columns{{5, 6}, {7.5, 8}, {4, 5}}));
    const LogParam *u = list->at(0);
    QVERIFY(u->iqEnabled);
    QCOMPARE(u->iq, 3);
    QCOMPARE(u->multiplier, 1.5);
    const LogParam *i = list->at(1);
    QVERIFY(!i->iqEnabled);
    QCOMPARE(i->iq, 0);
    QCOMPARE(i->multiplier, 2.0);
    const LogParam *n = list->at(2);
    QVERIFY(!n->iqEnabled);
    QCOMPARE(n->multiplier, 1.0);
}

void TestTextLog::dateColumnIsHiddenTimeColumn()
{
    const Outcome outcome = readFixture(QStringLiteral("text_date_column.csv"));
    QCOMPARE(outcome.error, QString());
    const QVector<LogParam *> *list = outcome.params;
    QCOMPARE(names(*list), (QStringList{QStringLiteral("Дата"), "A"}));
    const LogParam *date = list->at(0);
    // The date column stays a parameter, but it is disabled and marked as the time column, with
    // one time stamp per row.
    QVERIFY(!date->enabled);
    QVERIFY(date->isTimeColumn);
    QVERIFY(list->at(1)->enabled);
    QVERIFY(!list->at(1)->isTimeColumn);
    const QDateTime first(QDate(2025, 10, 13), QTime(8, 5, 9, 42));
    const QDateTime second(QDate(2025, 10, 13), QTime(8, 5, 10, 999));
    QCOMPARE(date->timeStamps.size(), 4);
    QCOMPARE(date->timeStamps.at(0), first);
    QCOMPARE(date->timeStamps.at(1), second);
    // 31/02 and day 00 fit the pattern but name no day.
    QVERIFY(date->timeStamps.at(2).isNull());
    QVERIFY(date->timeStamps.at(3).isNull());
    // The date column's samples are whole seconds since the epoch, so the 42 ms and 999 ms are
    // dropped, as toSecsSinceEpoch truncates. Rows whose date names no day have a null stamp and a
    // sample of 0.
    QCOMPARE(columns(*list).first(),
             (QVector<double>{double(first.toSecsSinceEpoch()), double(second.toSecsSinceEpoch()), 0, 0}));
}

void TestTextLog::generatedAxisNumbersPoints()
{
    TextLogOptions options;
    // With generatedAxis the time column becomes an ordinary parameter and the keys number the
    // points: offset 0 and step 1, whatever the times 5, 7 and 9 were.
    options.generatedAxis = true;
    const Outcome plain = readBytes("Time;A\n5;1\n7;2\n9;3\n", options);
    QVERIFY(plain.params);
    QCOMPARE(names(*plain.params), (QStringList{"Time", "A"}));
    QCOMPARE(columns(*plain.params), (Columns{{5, 7, 9}, {1, 2, 3}}));
    QCOMPARE(plain.params->first()->keyOffset, 0.0);
    QCOMPARE(plain.params->first()->keyStep, 1.0);

    // In a program-saved header the point-number column is still dropped, but the milliseconds
    // column becomes the parameter "Время, мсек". The step stays 1 rather than 150 − 100.
    const Outcome saved = readBytes(cp1251(QStringLiteral("№ точки;Время, мсек;U\n0;100;1\n1;150;2\n")), options);
    QVERIFY(saved.params);
    QCOMPARE(names(*saved.params), (QStringList{QStringLiteral("Время, мсек"), "U"}));
    QCOMPARE(saved.params->first()->keyStep, 1.0);

    // A header of only the two leading cells has a parameter once the axis is generated.
    QCOMPARE(readBytes(cp1251(QStringLiteral("№ точки;Время, мсек\n0;0\n")), options).error, QString());
}

void TestTextLog::encodings_data()
{
    QTest::addColumn<QByteArray>("content");
    // The same two-column text in four encodings must read to the same name and samples. No
    // encoding is passed, so the reader has to tell them apart from the bytes, with or without a
    // byte order mark.
    const QString text = QStringLiteral("Время;Напряжение\n0;1,5\n1;2,5\n");
    QTest::newRow("Windows-1251") << cp1251(text);
    QTest::newRow("UTF-8") << text.toUtf8();
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xef\xbb\xbf") + text.toUtf8();
    QByteArray utf16("\xff\xfe");
    // The raw UTF-16 code units of the text follow the FF FE byte order mark.
    utf16 += QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    QTest::newRow("UTF-16 with BOM") << utf16;
}

void TestTextLog::encodings()
{
    QFETCH(QByteArray, content);
    const Outcome outcome = readBytes(content);
    QCOMPARE(outcome.error, QString());
    QCOMPARE(names(*outcome.params), QStringList{QStringLiteral("Напряжение")});
    QCOMPARE(columns(*outcome.params), (Columns{{1.5, 2.5}}));
}

void TestTextLog::configRowsApplyInOrder()
{
    QByteArray content("Time;A;B\n0;1;2\n1;3;4\n");
    QBuffer device(&content);
    device.open(QIODevice::ReadOnly);
    ConfigEntry entry;
    entry.enabled = false;
    entry.name = QStringLiteral("Renamed");
    entry.colour = QColor("#123456");
    entry.iqEnabled = true;
    entry.iq = 4;
    entry.multiplier = 0.5;
    entry.altAxis = true;
    entry.layer = 3;
    entry.dataType = QStringLiteral("Hex");
    // A single config entry reaches only the first parameter, A. B keeps its header name and the
    // second default colour, and it stays enabled.
    const QVector<ConfigEntry *> config{&entry};
    const Outcome outcome = readFrom(device, TextLogOptions(), 0, &config);
    QCOMPARE(outcome.error, QString());
    const QVector<LogParam *> *list = outcome.params;
    const LogParam *a = list->at(0);
    QCOMPARE(a->name, QStringLiteral("Renamed"));
    QVERIFY(!a->enabled);
    QCOMPARE(a->colour, QColor("#123456"));
    QVERIFY(a->iqEnabled);
    QCOMPARE(a->iq, 4);
    QCOMPARE(a->multiplier, 0.5);
    QVERIFY(a->altAxis);
    QCOMPARE(a->layer, 0);
    QCOMPARE(a->dataType, QStringLiteral("Hex"));
    const LogParam *b = list->at(1);
    QCOMPARE(b->name, QStringLiteral("B"));
    QCOMPARE(b->colour, QColor("#0000ff"));
    QVERIFY(b->enabled);
}

void TestTextLog::batchReadStoresLastFileAndReservesExactly()
{
    TestWorkDir dir;
    QByteArray content("Time;A;B\n");
    // A blank line follows rows 0, 100 and so on up to 1200. These are 13 lines that must not
    // count as rows.
    for (int i = 0; i < 1234; ++i)
        content += QByteArray::number(i) + ";1;2\n" + (i % 100 == 0 ? "\n" : "");
    const QString path = dir.write(QStringLiteral("log.csv"), content);
    FileOperations files;
    // batchMode keeps open from asking anything. The interactive tests script their dialogs
    // without it.
    files.batchMode = true;
    QSignalSpy status(&files, &FileOperations::newStatus);
    QVector<LogParam *> *list = files.open(path, 2);
    QVERIFY(list);
    QCOMPARE(list->size(), 2);
    for (const LogParam *p : qAsConst(*list)) {
        QCOMPARE(p->nSamples(), 1234);
        // A capacity equal to the row count shows the samples were reserved for exactly the 1234
        // data rows, not for the 1247 lines after the header.
        QCOMPARE(p->samples.capacity(), size_t(1234));
    }
    QCOMPARE(Settings::instance()->value(Settings::LastFile).toString(), path);
    // There is one status message for the one open, and the point counter reads 0 afterwards.
    QCOMPARE(status.size(), 1);
    QCOMPARE(files.pointCounter, quint32(0));
}

void TestTextLog::failedReadLeavesNoListAndNoLastFile()
{
    TestWorkDir dir;
    const QString good = dir.write(QStringLiteral("good.csv"), "Time;A\n0;1\n");
    const QString bad = dir.write(QStringLiteral("bad.csv"), "nodelimiter\n");
    FileOperations files;
    files.batchMode = true;
    QVERIFY(files.open(good, 2));
    QFile file(bad);
    // readText returns the message of the refused read. The later open of the same file returns
    // null, leaves no list from the good read, and keeps LastFile at the good file.
    QCOMPARE(files.readText(file, QStringLiteral("auto")), QStringLiteral("Delimiter not detected"));
    QVERIFY(!files.open(bad, 2));
    QVERIFY(!files.params);
    QCOMPARE(Settings::instance()->value(Settings::LastFile).toString(), good);
}

void TestTextLog::unreadableFileGivesItsError()
{
    TestWorkDir dir;
    FileOperations files;
    files.batchMode = true;
    QFile file(dir.filePath(QStringLiteral("missing.csv")));
    // A file that does not exist gives QFile's own error string, not a reader message.
    const QString error = files.readText(file, QStringLiteral("auto"));
    QVERIFY(!error.isEmpty());
    QCOMPARE(error, file.errorString());
    QVERIFY(!files.params);
}

void TestTextLog::timesNotFiniteAreRefused_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("refused");
    // -1.7e308 and 1.7e308 are finite, but their distance, 3.4e308, exceeds the largest double
    // (about 1.8e308) and becomes infinity.
    QTest::newRow("the span of the first segment overflows")
        << QByteArray("Time;A\n-1.7e308;1\n-1.7e308;2\n1.7e308;3\n") << "span.csv" << true;
    QTest::newRow("the first times are -inf") << QByteArray("Time;A\n-inf;1\n-inf;2\n1;3\n2;4\n") << "inf.csv" << true;
    QTest::newRow("the first time is nan") << QByteArray("Time;A\nnan;1\n1;2\n") << "nan.csv" << true;
    // The step 1e308 − (−1e308) = 2e308 overflows to infinity.
    QTest::newRow("the step overflows") << QByteArray("Time;A\n-1e308;1\n1e308;2\n") << "step.csv" << true;
    // The step of 0.5e308 is finite, but the last key, 1e308 + 2 × 0.5e308 = 2e308, is not.
    QTest::newRow("the last key overflows")
        << QByteArray("Time;A\n1e308;1\n1.5e308;2\n1.6e308;3\n") << "last.csv" << true;
    QTest::newRow("a LeCroy channel file") << QByteArray("-inf 1\n-inf 2\n1 3\n") << "C1inf.dat" << true;
    // Large times that stay finite read as they always did.
    QTest::newRow("large finite times") << QByteArray("Time;A\n1e300;1\n2e300;2\n3e300;3\n") << "large.csv" << false;
}

// Keys that are no finite numbers end the read with its message; the list read before
// stays the last one read.
void TestTextLog::timesNotFiniteAreRefused()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, fileName);
    QFETCH(bool, refused);
    TestWorkDir dir;
    const QString good = dir.write(QStringLiteral("good.csv"), "Time;A\n0;1\n");
    const QString path = dir.write(fileName, content);
    const QString text = QStringLiteral("Время в файле \"%1\" нельзя использовать для оси: начало, шаг или конец "
                                        "времени не является конечным числом.")
                             .arg(QDir::toNativeSeparators(path));
    // Each listed second argument opens the file after a good file was opened, so a refusal must
    // leave LastFile at the good file. .dat files are opened only with 0 and 7.
    const QList<int> entries = fileName.endsWith(QLatin1String(".dat")) ? QList<int>{0, 7} : QList<int>{0, 2, 7, 8};
    for (int entry : entries) {
        FileOperations files;
        files.batchMode = true;
        QVERIFY(files.open(good, 2));
        const QVector<LogParam *> *list = files.open(path, entry);
        QCOMPARE(!list, refused);
        QCOMPARE(Settings::instance()->value(Settings::LastFile).toString(), refused ? good : path);
        if (!refused)
            QCOMPARE(list->first()->keyStep, 1e300);
    }
    if (refused) {
        FileOperations files;
        files.batchMode = true;
        QFile file(path);
        // readText gives the full refusal message, which names the file with native separators.
        QCOMPARE(files.readText(file, QStringLiteral("auto")), text);
    }
    // The threaded pass as the single one.
    QByteArray rows = content;
    // 200 more rows and 64-byte chunks spread the file over many chunks parsed on 4 threads. The
    // refusal must come from that pass too, and its status is compared for every file except the
    // .dat one.
    for (int i = 0; i < 200; ++i)
        rows += "5;6\n";
    TextLogOptions options;
    options.threads = 4;
    TextLogReader reader(options);
    reader.setChunkBytes(64);
    QBuffer device(&rows);
    QVERIFY(device.open(QIODevice::ReadOnly));
    quint32 counter = 0;
    const TextLogReader::Result result = reader.read(device, nullptr, nullptr, counter);
    if (!fileName.endsWith(QLatin1String(".dat")))
        QCOMPARE(result.status, refused ? TextLogReader::Status::TimesNotFinite : TextLogReader::Status::Read);
}

VORANTIX_TEST_MAIN(TestTextLog)
#include "tst_textlog.moc"
