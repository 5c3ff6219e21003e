/*
 * Tests the CSV scanning helpers, each as a data-driven QtTest pair in which the _data method
 * builds rows and the test method fetches a row and compares. detectDelimiter counts candidate
 * characters on one line. isDataLine counts numeric cells against a threshold. findDataStart
 * searches a device for the first data line, returns the header and data line pair, and leaves the
 * device back at its start. decodeLines turns raw bytes into lines, handling line ends and
 * encodings.
 */
#include "files/csvscan.h"

#include "testcoreapp.h"

#include <QBuffer>
#include <QTextCodec>
#include <QtTest>

class TestCsvScan : public QObject
{
    Q_OBJECT
private slots:
    void detectDelimiter_data();
    void detectDelimiter();
    void isDataLine_data();
    void isDataLine();
    void findDataStart_data();
    void findDataStart();
    void findDataStartLeavesDeviceAtStart();
    void decodeLines_data();
    void decodeLines();
};

void TestCsvScan::detectDelimiter_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<int>("count");

    // ';' occurs twice and ',' once, so ';' wins and the count reported is that of the winner, 2.
    QTest::newRow("semicolons beat one comma") << "1;2,5;3" << ";" << 2;
    QTest::newRow("blanks") << "0 1.5 2" << " " << 2;
    QTest::newRow("commas") << "1,2,3" << "," << 2;
    QTest::newRow("tab") << "1\t2" << "\t" << 1;
    QTest::newRow("commas outnumber semicolons") << "1;2,3,4,5" << "," << 3;
    // The four tie rows fix the order of preference on equal counts: ';' before ',', ' ' before
    // ',', ',' before tab, and ';' before tab.
    QTest::newRow("tie ';' and ','") << "1;2,5" << ";" << 1;
    QTest::newRow("tie ' ' and ','") << "a b,c" << " " << 1;
    QTest::newRow("tie ',' and tab") << "a,b\tc" << "," << 1;
    QTest::newRow("tie ';' and tab") << "a\tb;c" << ";" << 1;
    // With no candidate character the delimiter is empty and the count is 0.
    QTest::newRow("none") << "abc" << "" << 0;
    QTest::newRow("empty line") << "" << "" << 0;
}

void TestCsvScan::detectDelimiter()
{
    QFETCH(QString, line);
    QFETCH(QString, delimiter);
    QFETCH(int, count);
    // Starting from -1 shows the count is written in every case, including the zero of the last
    // two rows.
    int found = -1;
    QCOMPARE(::detectDelimiter(line, found), delimiter);
    QCOMPARE(found, count);
}

void TestCsvScan::isDataLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<int>("threshold");
    QTest::addColumn<bool>("data");

    QTest::newRow("all numbers") << "1;2;3" << ";" << 2 << true;
    // A line is data only when its numeric cells outnumber the threshold: three numbers do not
    // exceed 3, and "a;2;3" has two, which exceed 1 but not 2.
    QTest::newRow("threshold not below the cells") << "1;2;3" << ";" << 3 << false;
    QTest::newRow("two of three numbers, threshold 2") << "a;2;3" << ";" << 2 << false;
    QTest::newRow("two of three numbers, threshold 1") << "a;2;3" << ";" << 1 << true;
    // With ';' as delimiter, "1,5" and "2,5" count as numbers, so a decimal comma is accepted
    // inside a cell.
    QTest::newRow("decimal commas") << "1,5;2,5" << ";" << 1 << true;
    QTest::newRow("blanks around numbers") << " 5 ;6" << ";" << 1 << true;
    QTest::newRow("inf and nan count") << "inf;nan" << ";" << 1 << true;
    // The empty cells add nothing, so only one numeric cell is left, which does not exceed 1. For
    // the same reason the empty line fails even at threshold 0.
    QTest::newRow("empty cells do not count") << ";;1" << ";" << 1 << false;
    QTest::newRow("empty line, threshold 0") << "" << ";" << 0 << false;
    QTest::newRow("header") << "Time;A;B" << ";" << 1 << false;
}

void TestCsvScan::isDataLine()
{
    QFETCH(QString, line);
    QFETCH(QString, delimiter);
    QFETCH(int, threshold);
    QFETCH(bool, data);
    QCOMPARE(::isDataLine(line, delimiter, threshold), data);
}

void TestCsvScan::findDataStart_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("skipped");
    QTest::addColumn<QStringList>("lines");

    // n is the threshold, result is 0 when data is found and -1 otherwise, skipped is the number
    // of lines before the data, and lines holds the header and the first data line. With no line
    // before the data, a header is generated as TIME and CH1, CH2, … joined by the delimiter, one
    // name per cell of the data line.
    QTest::newRow("no header: generated") << QByteArray("1;2,5;3\n4;5,5;6\n") << ";" << 2 << 0 << 0
                                          << QStringList{"TIME;CH1;CH2", "1;2,5;3"};
    QTest::newRow("generated with blanks") << QByteArray("0 1.5\n1 2.5\n") << " " << 1 << 0 << 0
                                           << QStringList{"TIME CH1", "0 1.5"};
    // The title and the header are both skipped (2), and the header taken is the line just before
    // the data.
    QTest::newRow("title, header, data") << QByteArray("log of 13.10\nT;A;B\n1;2;3\n") << ";" << 2 << 0 << 2
                                         << QStringList{"T;A;B", "1;2;3"};
    // The line right before the data is empty, so the header is generated even though a real one
    // exists two lines up. The skip count still covers both lines.
    QTest::newRow("empty line before data: generated") << QByteArray("T;A;B\n\n1;2;3\n") << ";" << 2 << 0 << 2
                                                       << QStringList{"TIME;CH1;CH2", "1;2;3"};
    // "1;x;3" has only two numeric cells, which isDataLine rejects at threshold 2, yet the search
    // finds it with n 2. The search therefore does not apply n unchanged.
    QTest::newRow("lower threshold") << QByteArray("T;A;B\n1;x;3\n") << ";" << 2 << 0 << 1
                                     << QStringList{"T;A;B", "1;x;3"};
    // Threshold 0 gives -1 and leaves skipped at 0 and lines empty.
    QTest::newRow("threshold 0 never searches") << QByteArray("1;2\n") << ";" << 0 << -1 << 0 << QStringList();
    QTest::newRow("no data") << QByteArray("a;b\nc;d\n") << ";" << 1 << -1 << 0 << QStringList();

    // The two rows below bound the search: data after 99 other lines is found, but one more line
    // puts it out of reach.
    QByteArray ninetyNine;
    for (int i = 0; i < 99; ++i)
        ninetyNine += "a;b\n";
    QTest::newRow("data on line 100") << ninetyNine + "1;2\n" << ";" << 1 << 0 << 99 << QStringList{"a;b", "1;2"};
    QTest::newRow("data on line 101") << ninetyNine + "a;b\n1;2\n" << ";" << 1 << -1 << 0 << QStringList();
}

void TestCsvScan::findDataStart()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, delimiter);
    QFETCH(int, n);
    QBuffer device(&content);
    QVERIFY(device.open(QIODevice::ReadOnly));
    int skipped = -1;
    QStringList lines;
    QTEST(::findDataStart(device, delimiter, n, skipped, lines), "result");
    QTEST(skipped, "skipped");
    QTEST(lines, "lines");
}

void TestCsvScan::findDataStartLeavesDeviceAtStart()
{
    QByteArray content("T;A\n1;2\n3;4\n");
    QBuffer device(&content);
    QVERIFY(device.open(QIODevice::ReadOnly));
    // Starting mid-content checks that the search rewinds before reading and restores position 0
    // afterwards, so the caller reads from the start.
    device.seek(5);
    int skipped = 0;
    QStringList lines;
    QCOMPARE(::findDataStart(device, QStringLiteral(";"), 1, skipped, lines), 0);
    QCOMPARE(device.pos(), qint64(0));
    QCOMPARE(skipped, 1);
}

void TestCsvScan::decodeLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");

    // CRLF, LF and a final lone CR each end a line, and an empty line between two LFs is kept.
    QTest::newRow("line ends") << QByteArray("a\r\nb\n\nc\r") << QStringList{"a", "b", "", "c"};
    QTest::newRow("last line end adds no line") << QByteArray("a\n") << QStringList{"a"};
    QTest::newRow("empty") << QByteArray() << QStringList();
    // A CR followed by more text on the same line does not end it.
    QTest::newRow("lone CR stays in the line") << QByteArray("a\rb\n") << QStringList{"a\rb"};
    // The leading BOM bytes are dropped and the rest is decoded as UTF-8.
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xef\xbb\xbf\xd0\x92\xd1\x80\xd0\xb5\xd0\xbc\xd1\x8f;A\n")
                                    << QStringList{QStringLiteral("Время;A")};
    QTest::newRow("UTF-8") << QByteArray("\xe2\x84\x96 \xd1\x82\xd0\xbe\xd1\x87\xd0\xba\xd0\xb8;1\n")
                           << QStringList{QStringLiteral("№ точки;1")};
    // Bytes produced by the Windows-1251 codec must decode back to the same text, so input that is
    // not UTF-8 is read through that codec.
    QTest::newRow("Windows-1251") << QTextCodec::codecForName("windows-1251")->fromUnicode(QStringLiteral("№ точки;Время, мсек\n"))
                                  << QStringList{QStringLiteral("№ точки;Время, мсек")};
}

void TestCsvScan::decodeLines()
{
    QFETCH(QByteArray, bytes);
    QTEST(::decodeLines(bytes), "lines");
}

VORANTIX_CORE_TEST_MAIN(TestCsvScan)
#include "tst_csvscan.moc"
