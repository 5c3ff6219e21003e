// The config, view and dictionary file formats, tested on the widget-free core
// (files/configfile) with fixture files and in-memory buffers.
#include "configtestcore.h"

#include "failingfile.h"
#include "testcoreapp.h"

#include "files/wholedevice.h"


// Each private slot is a Qt Test case, run in declaration order with init before it and cleanup
// after it. A slot whose name ends in _data supplies the rows for the slot of the same name
// without that suffix.
class TestConfigFile : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void csvPath_data();
    void csvPath();
    void configLineFormat();
    void configBytesExact();
    void layoutBytesExact();
    void dictionaryBytesSkipEmptyNames();
    void configReadLfAndCrLfAlike();
    void configReadUtf8AndCp1251Alike();
    void configHeaderOnlyGivesNoEntries();
    void configFieldConversions();
    void configShortLinesSkipped();
    void configSemicolonInNameShiftsFields();
    void layoutReadLfAndCrLfAlike();
    void layoutTwoFields();
    void layoutBlankLineRefused_data();
    void layoutBlankLineRefused();
    void readDictionarySorted();
    void countRowsAfterTheHeader_data();
    void countRowsAfterTheHeader();
    void countRowsOfAMissingFileIsUnreadable();
    void countRowsEndsOnAReadErrorOrPastTheBound_data();
    void countRowsEndsOnAReadErrorOrPastTheBound();
    void readDictionaryFromADevice();
    void writeAtomicallyKeepsOldFileOnFailure();

private:
    // A fresh TestWorkDir is created in init and destroyed in cleanup, so files written by one
    // test never reach the next.
    std::unique_ptr<TestWorkDir> work;
    QStringList editorCalls;
};

// The editor launcher is replaced by a lambda that only appends the path to editorCalls and
// returns true. Any request to open an editor during a test therefore ends up in that list.
void TestConfigFile::init()
{
    work = std::make_unique<TestWorkDir>();
    editorCalls.clear();
    setTextEditorLauncher([this](const QString &path) {
        editorCalls.append(path);
        return true;
    });
}

void TestConfigFile::cleanup()
{
    // The launcher is cleared before the work folder goes, because the lambda set in init captures
    // this test object. An empty function leaves nothing behind that still refers to it.
    setTextEditorLauncher({});
    work.reset();
}

// The rows expect only the suffix after the last dot of the file name to become "csv". A name with
// no dot gets ".csv" appended, and a dot in a folder name, as in "/d.v2/config", does not count. A
// path that already ends in ".csv" comes back unchanged, autosave included.
void TestConfigFile::csvPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("b.txt") << "/d/b.txt" << "/d/b.csv";
    QTest::newRow("csv stays") << "/d/b.csv" << "/d/b.csv";
    QTest::newRow("last dot") << "/d/a.b.c" << "/d/a.b.csv";
    QTest::newRow("no dot") << "/d/config" << "/d/config.csv";
    QTest::newRow("dot in folder only") << "/d.v2/config" << "/d.v2/config.csv";
    QTest::newRow("relative") << "b.txt" << "b.csv";
    QTest::newRow("autosave") << "/x/autosave.csv" << "/x/autosave.csv";
}

void TestConfigFile::csvPath()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(ConfigFile::csvPath(path), expected);
}

void TestConfigFile::configLineFormat()
{
    Params params;
    fillSample(params);
    // configLine writes eight fields joined by ';' with no quoting: booleans as true or false, the
    // colour as #rrggbb and the multiplier in short form. For example, the second sample prints
    // 1.23457e+06. An empty name leaves an empty field between two semicolons rather than being
    // dropped.
    QCOMPARE(ConfigFile::configLine(*params.list[0]),
             QStringLiteral("true;Напряжение U1;#ff0000;false;3;0.5;false;Double"));
    QCOMPARE(ConfigFile::configLine(*params.list[1]), QStringLiteral("false;Ток I2;#00ff00;true;0;1.23457e+06;true;Hex"));
    QCOMPARE(ConfigFile::configLine(*params.list[2]), QStringLiteral("true;;#0000ff;true;15;1;false;Bits"));
    // layoutLine writes three fields for the second sample entry, and the readers below map
    // "false;true;2" back to enabled false, altAxis true and layer 2.
    QCOMPARE(ConfigFile::layoutLine(*params.list[1]), QStringLiteral("false;true;2"));
    QCOMPARE(ConfigFile::configHeader(), configHeaderText);
    QCOMPARE(ConfigFile::layoutHeader(), viewHeaderText);
}

void TestConfigFile::configBytesExact()
{
    Params params;
    fillSample(params);
    // The fixture holds exactly what the program writes: CP1251, "\n" after every line.
    QCOMPARE(ConfigFile::configBytes(params.list), fixtureBytes(QStringLiteral("config_lf.csv")));
    // With no parameters, configBytes still writes the header line with its "\n", encoded the same
    // way as a full file.
    Params none;
    QCOMPARE(ConfigFile::configBytes(none.list), CodePage::encode(configHeaderText + QLatin1Char('\n')));
}

void TestConfigFile::layoutBytesExact()
{
    Params params;
    fillSample(params);
    // The expected view text is the view header, then one "\n"-ended line per sample entry, all
    // passed through CodePage::encode, the same encoding the config uses.
    const QByteArray expected =
        CodePage::encode(viewHeaderText + QStringLiteral("\ntrue;false;0\nfalse;true;2\ntrue;false;1\n"));
    QCOMPARE(ConfigFile::layoutBytes(params.list), expected);
}

void TestConfigFile::dictionaryBytesSkipEmptyNames()
{
    Params params;
    params.add(QStringLiteral("U1"));
    params.add(QString());
    params.add(QStringLiteral("I2"));
    params.add(QStringLiteral("Ток"));
    // Unlike config and view files, the dictionary ends each line with "\r\n" and holds UTF-8, so
    // "Ток" is compared in its toUtf8 form. The entry with an empty name writes no line at all, so
    // four parameters give three lines.
    QCOMPARE(ConfigFile::dictionaryBytes(params.list), QByteArray("U1\r\nI2\r\n") + QStringLiteral("Ток\r\n").toUtf8());
}

namespace {
// Compares two entry lists across all nine fields, layer included. A QCOMPARE inside this void
// helper returns from the helper at the first mismatch and marks the running test failed, but the
// calling test carries on after the helper returns.
void compareEntries(const QVector<ConfigEntry *> &a, const QVector<ConfigEntry *> &b)
{
    QCOMPARE(a.size(), b.size());
    for (int i = 0; i < a.size(); ++i) {
        QCOMPARE(a[i]->enabled, b[i]->enabled);
        QCOMPARE(a[i]->name, b[i]->name);
        QCOMPARE(a[i]->colour, b[i]->colour);
        QCOMPARE(a[i]->iqEnabled, b[i]->iqEnabled);
        QCOMPARE(a[i]->iq, b[i]->iq);
        QCOMPARE(a[i]->multiplier, b[i]->multiplier);
        QCOMPARE(a[i]->altAxis, b[i]->altAxis);
        QCOMPARE(a[i]->layer, b[i]->layer);
        QCOMPARE(a[i]->dataType, b[i]->dataType);
    }
}
} // namespace

void TestConfigFile::configReadLfAndCrLfAlike()
{
    // The two fixtures differ only in their line ends, so compareEntries shows that the reader
    // gives the same three entries for both.
    const OwnedList<ConfigEntry> lf = readConfigBytes(fixtureBytes(QStringLiteral("config_lf.csv")));
    const OwnedList<ConfigEntry> crlf = readConfigBytes(fixtureBytes(QStringLiteral("config_crlf.csv")));
    QCOMPARE(lf.size(), 3);
    compareEntries(lf, crlf);
    QCOMPARE(crlf[0]->name, QStringLiteral("Напряжение U1"));
    QCOMPARE(crlf[0]->colour, QColor(255, 0, 0));
    QVERIFY(!crlf[0]->iqEnabled);
    QCOMPARE(crlf[0]->iq, 3);
    QCOMPARE(crlf[0]->multiplier, 0.5);
    // The value written by configLine as 1.23457e+06 reads back as 1234570.0, so a multiplier
    // survives a round trip to six significant digits only.
    QCOMPARE(crlf[1]->multiplier, 1234570.0);
    QVERIFY(!crlf[1]->enabled);
    QVERIFY(crlf[1]->altAxis);
    QCOMPARE(crlf[1]->dataType, QStringLiteral("Hex"));
    QCOMPARE(crlf[2]->name, QString()); // an empty name stays empty
    QCOMPARE(crlf[2]->dataType, QStringLiteral("Bits")); // no stray "\r"
    QCOMPARE(crlf[2]->layer, 0);                         // layer is not part of the config
}

void TestConfigFile::configReadUtf8AndCp1251Alike()
{
    const QByteArray cp1251 = fixtureBytes(QStringLiteral("config_lf.csv"));
    const QByteArray utf8 = fixtureBytes(QStringLiteral("config_utf8.csv"));
    // Checking that the bytes differ keeps the comparison from passing on two copies of one
    // encoding.
    QVERIFY(cp1251 != utf8);
    const OwnedList<ConfigEntry> a = readConfigBytes(cp1251);
    const OwnedList<ConfigEntry> b = readConfigBytes(utf8);
    // The third buffer starts with the UTF-8 byte-order mark. Were the mark kept, it would land in
    // the first field and the entries would no longer match.
    const OwnedList<ConfigEntry> c = readConfigBytes(QByteArray("\xEF\xBB\xBF") + utf8);
    compareEntries(a, b);
    compareEntries(a, c);
    QCOMPARE(b[1]->name, QStringLiteral("Ток I2"));
}

void TestConfigFile::configHeaderOnlyGivesNoEntries()
{
    QVERIFY(readConfigBytes(fixtureBytes(QStringLiteral("config_header_only.csv"))).isEmpty());
    QVERIFY(readConfigBytes(QByteArray()).isEmpty());
    // The first line is skipped whatever it holds.
    const OwnedList<ConfigEntry> e = readConfigBytes("true;X;#000000;true;0;1;false\ntrue;Y;#000000;true;0;1;false\n");
    // The "X" line has the shape of a data row but is taken as the header, so only "Y" is read.
    QCOMPARE(e.size(), 1);
    QCOMPARE(e[0]->name, QStringLiteral("Y"));
}

void TestConfigFile::configFieldConversions()
{
    const OwnedList<ConfigEntry> e = readConfigBytes(fixtureBytes(QStringLiteral("config_fields.csv")));
    QCOMPARE(e.size(), 3);
    // Seven fields, TRUE and False: enabled true, iqEnabled false, dataType "Double".
    QVERIFY(e[0]->enabled);
    QVERIFY(!e[0]->iqEnabled);
    QVERIFY(e[0]->altAxis);
    QCOMPARE(e[0]->dataType, QStringLiteral("Double"));
    QCOMPARE(e[0]->colour, QColor(0x12, 0x34, 0x56));
    QCOMPARE(e[0]->multiplier, 2.5);
    // Not trimmed: "true " reads false; numbers that do not convert read 0; fields after the eighth ignored.
    QVERIFY(!e[1]->enabled);
    QVERIFY(!e[1]->iqEnabled);
    QVERIFY(!e[1]->altAxis);
    QCOMPARE(e[1]->iq, 0);
    QCOMPARE(e[1]->multiplier, 0.0);
    QCOMPARE(e[1]->dataType, QStringLiteral("Hex"));
    // An empty eighth field keeps its place; an unreadable colour is invalid.
    QCOMPARE(e[2]->dataType, QString());
    QVERIFY(!e[2]->colour.isValid());
    // The third row still converts a negative multiplier, -0.03, and an iq of 7, so only its
    // colour and its empty eighth field are unusual.
    QCOMPARE(e[2]->iq, 7);
    QCOMPARE(e[2]->multiplier, -0.03);
}

void TestConfigFile::configShortLinesSkipped()
{
    // A blank line and a line of three fields are skipped; the last blank line too.
    const OwnedList<ConfigEntry> e = readConfigBytes(fixtureBytes(QStringLiteral("config_blank_line.csv")));
    // Of the fixture's lines, only three have enough fields. The skipped lines leave no gap, so
    // the third entry read is the one with "Bits".
    QCOMPARE(e.size(), 3);
    QCOMPARE(e[0]->name, QStringLiteral("Напряжение U1"));
    QCOMPARE(e[1]->name, QStringLiteral("Ток I2"));
    QCOMPARE(e[2]->dataType, QStringLiteral("Bits"));
}

void TestConfigFile::configSemicolonInNameShiftsFields()
{
    // The name field holds "U;1", so the reader takes "U" as the name and sees every later field
    // one place to the right. dataType therefore receives the text written for altAxis, and
    // non-numeric text such as "true" converts to 0.
    const OwnedList<ConfigEntry> e = readConfigBytes(fixtureBytes(QStringLiteral("config_semicolon.csv")));
    QCOMPARE(e.size(), 1);
    QCOMPARE(e[0]->name, QStringLiteral("U"));
    QVERIFY(!e[0]->colour.isValid()); // "1"
    QVERIFY(!e[0]->iqEnabled);        // "#ff0000"
    QCOMPARE(e[0]->iq, 0);            // "true"
    QCOMPARE(e[0]->multiplier, 0.0);  // "0"
    QVERIFY(!e[0]->altAxis);          // "1"
    QCOMPARE(e[0]->dataType, QStringLiteral("false"));
}

void TestConfigFile::layoutReadLfAndCrLfAlike()
{
    OwnedList<ConfigEntry> lf;
    OwnedList<ConfigEntry> crlf;
    // readLayoutBytes returns whether the bytes were accepted and fills the list passed by
    // pointer. Both reads must succeed before their entries are compared.
    QVERIFY(readLayoutBytes(fixtureBytes(QStringLiteral("view_lf.csv")), &lf));
    QVERIFY(readLayoutBytes(fixtureBytes(QStringLiteral("view_crlf.csv")), &crlf));
    QCOMPARE(lf.size(), 3);
    compareEntries(lf, crlf);
    QVERIFY(!crlf[1]->enabled);
    QVERIFY(crlf[1]->altAxis);
    QCOMPARE(crlf[1]->layer, 2);
    QCOMPARE(crlf[2]->layer, 1);
    QCOMPARE(crlf[2]->name, QString());
    // A view row carries no name and no data type, so these come out as an empty name and
    // "Double".
    QCOMPARE(crlf[2]->dataType, QStringLiteral("Double"));
}

void TestConfigFile::layoutTwoFields()
{
    OwnedList<ConfigEntry> e;
    // A view whose rows hold only two fields is still accepted and gives three entries.
    QVERIFY(readLayoutBytes(fixtureBytes(QStringLiteral("view_two_fields.csv")), &e));
    QCOMPARE(e.size(), 3);
    // "false;1": enabled true, altAxis false, layer 1.
    QVERIFY(e[0]->enabled);
    QVERIFY(!e[0]->altAxis);
    QCOMPARE(e[0]->layer, 1);
    QVERIFY(e[1]->enabled);
    QVERIFY(e[1]->altAxis); // "TRUE"
    QCOMPARE(e[1]->layer, 3);
    QVERIFY(!e[2]->enabled);
    QCOMPARE(e[2]->layer, 4);
}

void TestConfigFile::layoutBlankLineRefused_data()
{
    QTest::addColumn<QString>("fixture");
    // Unlike the config reader, which skips short lines, the view reader refuses the whole file
    // for a blank line anywhere (including the last line) or for a row of four fields.
    QTest::newRow("blank line inside") << "view_blank_line.csv";
    QTest::newRow("blank line at the end") << "view_blank_last.csv";
    QTest::newRow("four fields") << "view_four_fields.csv";
}

void TestConfigFile::layoutBlankLineRefused()
{
    QFETCH(QString, fixture);
    QVector<ConfigEntry *> e;
    e.append(nullptr); // replaced by the empty result
    // On refusal the function returns false and empties the list passed in, dropping what it held
    // before, here the single null pointer.
    QVERIFY(!readLayoutBytes(fixtureBytes(fixture), &e));
    QVERIFY(e.isEmpty());
}

void TestConfigFile::readDictionarySorted()
{
    // The names come back sorted without regard to letter case, as "b" before "U0" and "u1" shows,
    // with the Latin names ahead of the Cyrillic ones.
    const QStringList names = ConfigFile::readDictionary(fixtureBytes(QStringLiteral("dict_names.txt")));
    QCOMPARE(names, (QStringList{QStringLiteral("b"), QStringLiteral("U0"), QStringLiteral("u1"),
                                 QStringLiteral("Алфавит"), QStringLiteral("Ток I2")}));
}

void TestConfigFile::countRowsAfterTheHeader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("rows");
    // countRows counts every line after the first, blank ones included. In "h\ntrue;A\n\nx\n" the
    // header "h" is followed by three lines, one of them empty, giving 3. A last line without a
    // line end still counts, so "h\r\na\r\nb" gives 2. An empty file and a header alone both give
    // 0.
    QTest::newRow("header only") << QByteArray("Вкл.;Название\n") << 0;
    QTest::newRow("empty file") << QByteArray() << 0;
    QTest::newRow("any line is a row") << QByteArray("h\ntrue;A\n\nx\n") << 3;
    QTest::newRow("crlf, no final line end") << QByteArray("h\r\na\r\nb") << 2;
}

void TestConfigFile::countRowsAfterTheHeader()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, rows);
    // work->write creates c.csv from the row's bytes and returns its path, which countRows opens
    // itself; every row must come back Counted.
    const ConfigFile::RowCount count = ConfigFile::countRows(work->write(QStringLiteral("c.csv"), bytes));
    QCOMPARE(count.outcome, ConfigFile::RowCount::Outcome::Counted);
    QCOMPARE(count.rows, rows);
}

void TestConfigFile::countRowsOfAMissingFileIsUnreadable()
{
    // A path that does not exist gives the Unreadable outcome rather than a count of zero.
    const ConfigFile::RowCount count = ConfigFile::countRows(work->path() + QStringLiteral("/missing.csv"));
    QCOMPARE(count.outcome, ConfigFile::RowCount::Outcome::Unreadable);
}

void TestConfigFile::countRowsEndsOnAReadErrorOrPastTheBound_data()
{
    QTest::addColumn<qint64>("sparseBytes"); // 0: a config of a few hundred bytes
    QTest::addColumn<qint64>("failAt");
    QTest::addColumn<QString>("error");
    // The first two rows fail the read at byte 300, past the header, and at byte 0. The third row
    // leaves the file empty and extends it to 2.2 GB, so the expected error is the over-limit text
    // for wholeFileLimit rather than FailingFile's text.
    QTest::newRow("read error after the header") << qint64(0) << qint64(300) << FailingFile::errorText();
    QTest::newRow("read error at the first read") << qint64(0) << qint64(0) << FailingFile::errorText();
    QTest::newRow("2.2 GB file") << qint64(2200) * 1000 * 1000 << std::numeric_limits<qint64>::max()
                                 << fileTooLargeText(wholeFileLimit);
}

// A read error once kept the count's loop running for ever (the binary dialog's
// "Да" hung the window); now it ends at once as an unreadable file, as a file far
// past any config does without being read.
void TestConfigFile::countRowsEndsOnAReadErrorOrPastTheBound()
{
    QFETCH(qint64, sparseBytes);
    QFETCH(qint64, failAt);
    QFETCH(QString, error);
    // The header plus 20 rows of one fixed shape: this size is the bound that the bytes-read check
    // below is measured against.
    QByteArray bytes = ConfigTest::configHeaderText.toUtf8() + '\n';
    for (int i = 0; i < 20; ++i)
        bytes += "true;U" + QByteArray::number(i) + ";#ff0000;false;0;1;false;Double\n";
    const QString path = work->write(QStringLiteral("c.csv"), sparseBytes ? QByteArray() : bytes);
    // In the large row the file is written empty and then resized, so the test does not have to
    // write 2.2 GB of data.
    if (sparseBytes)
        QVERIFY(QFile(path).resize(sparseBytes));
    ReadTally taken;
    // FailingFile reports each read and its bytes to taken. The test opens it before handing it to
    // this countRows overload, which takes a device.
    FailingFile file(path, failAt, &taken);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const ConfigFile::RowCount count = ConfigFile::countRows(file);
    // The count stops at the first failed read, and the file past the bound is not
    // read at all.
    QVERIFY2(taken.reads <= ReadTally::fewReads, qPrintable(QString::number(taken.reads)));
    QVERIFY2(taken.bytes <= bytes.size(), qPrintable(QString::number(taken.bytes)));
    QCOMPARE(count.outcome, ConfigFile::RowCount::Outcome::Unreadable);
    QCOMPARE(count.error, error);
}

// The device reader drops a byte-order mark, as the text stream the name editor read
// with did, and refuses a read that fails part-way.
void TestConfigFile::readDictionaryFromADevice()
{
    // The buffer holds a byte-order mark, a "\r\n" and a "\n" line end, a blank line and a last
    // line with no end. The reader gives three names, with the mark and the blank line gone,
    // sorted without regard to case.
    QByteArray bytes("\xEF\xBB\xBFzeta\r\nAlpha\n\nbeta");
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QStringList names;
    QString error;
    QVERIFY(ConfigFile::readDictionary(buffer, &names, &error));
    QCOMPARE(names, (QStringList{QStringLiteral("Alpha"), QStringLiteral("beta"), QStringLiteral("zeta")}));

    const QString path = work->write(QStringLiteral("d.txt"), bytes);
    // The same bytes are read from a file that fails four bytes in, inside the first name.
    FailingFile failing(path, 4);
    QVERIFY(failing.open(QIODevice::ReadOnly));
    QVERIFY(!ConfigFile::readDictionary(failing, &names, &error));
    QCOMPARE(error, FailingFile::errorText());
    // The failed call leaves names as the first call filled it, with three names, and puts the
    // device's text in error.
    QCOMPARE(names.size(), 3);
}

void TestConfigFile::writeAtomicallyKeepsOldFileOnFailure()
{
    const QString target = work->write(QStringLiteral("keep.csv"), "old\n");
    QString error;
    bool openFailed = true;
    {
        // FileSizeLimit holds only within these braces, and 4096 bytes exceed its 16. openFailed
        // starts true, so reading false afterwards shows that the call set it: the file opened and
        // the failure came later.
        FileSizeLimit limit(16);
        QVERIFY(limit.active);
        QVERIFY(!ConfigFile::writeAtomically(target, QByteArray(4096, 'x'), &error, &openFailed));
    }
    QVERIFY(!openFailed);
    QVERIFY(!error.isEmpty());
    QCOMPARE(TestWorkDir::read(target), QByteArray("old\n"));
    // No temporary file is left beside it.
    QCOMPARE(QDir(work->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("keep.csv")});
    // Once the limit is gone, the same function replaces the old text.
    QVERIFY(ConfigFile::writeAtomically(target, "new\n", &error, &openFailed));
    QCOMPARE(TestWorkDir::read(target), QByteArray("new\n"));
}

VORANTIX_CORE_TEST_MAIN(TestConfigFile)
#include "tst_configfile.moc"
