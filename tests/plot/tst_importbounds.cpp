// Настройки > Импортировать and Вид > Импортировать on a file far larger than any
// config or view (a log chosen by mistake: logs and configs share "*.csv"). The file
// is refused before it is read, with a box, and nothing the window holds changes.
#include "dialogscript.h"
#include "plotwindow.h"
#include "processmeter.h"
#include "residentmemory.h"
#include "testapp.h"

#include "data/settings.h"
#include "files/wholedevice.h"

#include <QAction>
#include <QFile>

class TestImportBounds : public QObject
{
    Q_OBJECT
private slots:
    void importOfAHugeFileIsRefused_data();
    void importOfAHugeFileIsRefused();
};

void TestImportBounds::importOfAHugeFileIsRefused_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("settingKey");
    QTest::newRow("config") << "actionImport_config" << int(Settings::LastConfig);
    QTest::newRow("view") << "actionImport_layout" << int(Settings::LastView);
}

void TestImportBounds::importOfAHugeFileIsRefused()
{
    QFETCH(QString, action);
    QFETCH(int, settingKey);
    PlotWindow pw;
    pw.load({{1, 2, 3}, {4, 5, 6}});
    const QString names = pw.param(0)->name + pw.param(1)->name;
    const quint16 configCrc = pw.w().savedConfigCrc;
    const quint16 layoutCrc = pw.w().savedLayoutCrc;
    Settings::instance()->setValue(settingKey, QString());

    // 2.2 GB, sparse: made in no time and taking no room on the disk.
    const QString path = QDir::currentPath() + QStringLiteral("/capture.csv");
    QFile huge(path);
    QVERIFY(huge.open(QIODevice::WriteOnly));
    QVERIFY(huge.resize(qint64(2200) * 1000 * 1000));
    huge.close();

    DialogScript script;
    script.fileDialog(path).messageBox();
    QVERIFY(ResidentMemory::resetPeak());
    const qint64 before = ResidentMemory::now();
    const qint64 readBefore = ProcessMeter::bytesRead();
    QAction *a = pw.w().findChild<QAction *>(action);
    QVERIFY(a);
    a->trigger();
    const qint64 readAfter = ProcessMeter::bytesRead();
    // Refused by its size before it is read: the process holds nothing of it.
    QVERIFY(ResidentMemory::peak() - before < wholeFileLimit);
    QCOMPARE(script.pending(), 0);
    const QStringList boxes = script.seenBoxes();
    QCOMPARE(boxes.size(), 1);
    QVERIFY(boxes.first().startsWith(QStringLiteral("Ошибка открытия файла|")));
    QVERIFY2(boxes.first().contains(fileTooLargeText(wholeFileLimit)), qPrintable(boxes.first()));
    QCOMPARE(pw.param(0)->name + pw.param(1)->name, names);
    QCOMPARE(pw.w().savedConfigCrc, configCrc);
    QCOMPARE(pw.w().savedLayoutCrc, layoutCrc);
    QCOMPARE(Settings::instance()->value(settingKey).toString(), QString());
    // ... and reads next to nothing meanwhile (a few hundred bytes here).
    if (readBefore < 0 || readAfter < 0)
        QSKIP("/proc/self/io cannot be read here: the bytes the refusal read are not measured");
    QVERIFY2(readAfter - readBefore < qint64(1) << 20, qPrintable(QString::number(readAfter - readBefore)));
}

VORANTIX_TEST_MAIN(TestImportBounds)
#include "tst_importbounds.moc"
