/*
 * Checks the main window's two change-detection checksums, one for the config and one for the
 * view, against byte sequences built by hand. Each test gets a fresh work directory and window
 * from init and loads parameters through load. It then sets their fields and compares the window's
 * checksum with x25 over the bytes the window is expected to hash. referenceIsCrc16X25 first ties
 * the local x25 to the toolkit's checksum, so the later comparisons rest on an independent
 * reference. noticedChanges applies one edit per data row and records which of the two checksums
 * moves.
 */
#include "ownedlist.h"
#include "paramfactory.h"
#include "testapp.h"
#include "testworkdir.h"

#include "data/datamodel.h"
#include "data/logparam.h"
#include "plot/mainwindow.h"

#include <QtTest>

#include <functional>
#include <memory>

namespace {

// CRC-16/X-25 written out bit by bit, independent of the toolkit's qChecksum.
quint16 x25(const QByteArray &bytes)
{
    // Reflected form: bits leave from the low end against the mirrored polynomial 0x8408, starting
    // from all ones. On empty input the loop never runs, and the final complement turns 0xFFFF
    // into 0.
    quint16 crc = 0xFFFF;
    for (char c : bytes) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? quint16((crc >> 1) ^ 0x8408) : quint16(crc >> 1);
    }
    return quint16(~crc);
}

QByteArray hexBytes(const char *hex)
{
    return QByteArray::fromHex(hex);
}

} // namespace

using ParamEdit = std::function<void(LogParam *)>;
// Lets a std::function travel as a QTest data column; initTestCase also registers it at run time.
Q_DECLARE_METATYPE(ParamEdit)

// Change detection of config and view: the checksums over each one's bytes, and
// which edits they notice.
class TestChecksums : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void referenceIsCrc16X25();
    void emptyModelGivesZero();
    void configBytes();
    void viewBytes();
    void noticedChanges_data();
    void noticedChanges();

private:
    void load(int count);
    // Rows come from the model's parameter list, so row must be below the count last given to
    // load.
    LogParam *param(int row) { return window->model->getLogData().at(row); }
    std::unique_ptr<TestWorkDir> work;
    std::unique_ptr<MainWindow> window;
};

void TestChecksums::initTestCase()
{
    qRegisterMetaType<ParamEdit>();
}

void TestChecksums::init()
{
    // A new directory and window per test keep one test's saved baselines and files out of the
    // next.
    work.reset(new TestWorkDir);
    window.reset(new MainWindow);
}

void TestChecksums::cleanup()
{
    // Torn down in the reverse order of creation.
    window.reset();
    work.reset();
}

void TestChecksums::load(int count)
{
    OwnedListPtr<LogParam> list(new QVector<LogParam *>);
    // Parameters are named P1, P2, ... and share the samples 1 to 4, so they differ only in the
    // fields each test sets.
    for (int i = 0; i < count; ++i)
        list->append(ParamFactory::make(QStringLiteral("P%1").arg(i + 1), {1, 2, 3, 4}));
    window->model->setParameters(list.get());
    QCOMPARE(window->model->rowCount(), count);
}

void TestChecksums::referenceIsCrc16X25()
{
    const QByteArray check("123456789");
    QCOMPARE(x25(check), quint16(0x906E));
    QCOMPARE(qChecksum(check.constData(), uint(check.size()), Qt::ChecksumIso3309), quint16(0x906E));
}

void TestChecksums::emptyModelGivesZero()
{
    // With no rows nothing is hashed, and x25 of no bytes is 0; the saved baselines of a fresh
    // window are 0 as well.
    QCOMPARE(window->calcParamChecksum(), quint16(0));
    QCOMPARE(window->calcLayoutSettingsChecksum(), quint16(0));
    QCOMPARE(window->savedConfigCrc, quint16(0));
    QCOMPARE(window->savedLayoutCrc, quint16(0));
}

void TestChecksums::configBytes()
{
    load(2);
    LogParam *a = param(0);
    a->enabled = true;
    a->name = QStringLiteral("Ua");
    a->colour = QColor(255, 0, 0);
    a->iqEnabled = false;
    a->iq = 259; // only its low byte, 3, is stored
    a->multiplier = 1.5;
    a->altAxis = true;
    a->dataType = QStringLiteral("Hex");
    LogParam *b = param(1);
    b->enabled = false;
    b->name = QStringLiteral("Ж");
    b->colour = QColor(0x4c, 0xaf, 0x50);
    b->iqEnabled = true;
    b->iq = 0;
    b->multiplier = -2.0;
    b->altAxis = false;
    b->dataType = QStringLiteral("Bits");

    QByteArray expected;
    // Per parameter, in row order: enabled byte, name as UTF-8, colour as #rrggbb, iq flag byte,
    // low byte of iq, multiplier as 8 bytes, alternate axis byte, then data type text. No
    // separators or lengths sit between fields.
    expected += hexBytes("01") + "Ua" + "#ff0000" + hexBytes("00" "03");
    expected += hexBytes("000000000000f83f"); // 1.5, IEEE 754, little-endian
    expected += hexBytes("01") + "Hex";
    // Ж takes two bytes in UTF-8, so the name field is not one byte per character.
    expected += hexBytes("00") + QStringLiteral("Ж").toUtf8() + "#4caf50" + hexBytes("01" "00");
    expected += hexBytes("00000000000000c0"); // -2.0
    expected += hexBytes("00") + "Bits";
    QCOMPARE(window->calcParamChecksum(), x25(expected));
}

void TestChecksums::viewBytes()
{
    load(3);
    param(0)->altAxis = true;
    param(0)->layer = 2;
    param(1)->altAxis = false;
    param(1)->layer = 300; // low byte 0x2c
    param(2)->altAxis = false;
    param(2)->layer = 0;
    param(2)->enabled = false;
    // Two bytes per row, alternate axis then the low byte of layer. Row 2 is disabled yet still
    // adds its pair.
    QCOMPARE(window->calcLayoutSettingsChecksum(), x25(hexBytes("0102" "002c" "0000")));
}

void TestChecksums::noticedChanges_data()
{
    using Edit = ParamEdit;
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<bool>("config");
    QTest::addColumn<bool>("view");
    QTest::newRow("name") << Edit([](LogParam *p) { p->name += QStringLiteral("x"); }) << true << false;
    QTest::newRow("colour") << Edit([](LogParam *p) { p->colour = QColor(1, 2, 3); }) << true << false;
    QTest::newRow("enabled") << Edit([](LogParam *p) { p->enabled = !p->enabled; }) << true << false;
    QTest::newRow("iq") << Edit([](LogParam *p) { p->iq += 1; }) << true << false;
    QTest::newRow("iq flag") << Edit([](LogParam *p) { p->iqEnabled = !p->iqEnabled; }) << true << false;
    QTest::newRow("alternate axis") << Edit([](LogParam *p) { p->altAxis = !p->altAxis; }) << true << true;
    QTest::newRow("multiplier 1 to 2") << Edit([](LogParam *p) { p->multiplier = 2.0; }) << true << false;
    // The whole multiplier and the data type count too: the config file stores them.
    QTest::newRow("multiplier 1.2 to 1.7")
        << Edit([](LogParam *p) { p->multiplier = p->multiplier == 1.2 ? 1.7 : 1.2; }) << true << false;
    QTest::newRow("data type") << Edit([](LogParam *p) { p->dataType = QStringLiteral("Hex"); }) << true << false;
    QTest::newRow("layer") << Edit([](LogParam *p) { p->layer = 1; }) << false << true;
    QTest::newRow("key step is neither") << Edit([](LogParam *p) { p->keyStep = 7.0; }) << false << false;
}

void TestChecksums::noticedChanges()
{
    using Edit = ParamEdit;
    QFETCH(Edit, edit);
    QFETCH(bool, config);
    QFETCH(bool, view);
    load(3);
    // Set before the baselines so the 1.2 to 1.7 row really changes the value. A checksum that
    // kept only the whole part of the multiplier would then see no change.
    param(1)->multiplier = 1.2;
    const quint16 configBefore = window->calcParamChecksum();
    const quint16 viewBefore = window->calcLayoutSettingsChecksum();
    // Only row 1 is edited; the comparisons tell whether each checksum changed, not what its new
    // value is.
    edit(param(1));
    QCOMPARE(window->calcParamChecksum() != configBefore, config);
    QCOMPARE(window->calcLayoutSettingsChecksum() != viewBefore, view);
}


VORANTIX_TEST_MAIN(TestChecksums)
#include "tst_checksums.moc"
