#include "testapp.h"
#include "testworkdir.h"

#include "plot/mainwindow.h"

#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QSet>
#include <QtTest>

// The window rendered offscreen to a PNG under the build folder; it must not be
// blank, and its Cyrillic labels must be drawn with a real font.
class TestScreenshot : public QObject
{
    Q_OBJECT
private slots:
    void aFontWithCyrillicIsFound();
    void windowRendersWithItsLabels();
};

namespace {

int inkPixels(const QImage &image, QRgb background)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) != background;
    return n;
}

} // namespace

void TestScreenshot::aFontWithCyrillicIsFound()
{
    // Without any font, text vanishes silently instead of showing boxes.
    QFontDatabase fonts;
    QVERIFY(!fonts.families().isEmpty());
    QVERIFY(!fonts.families(QFontDatabase::Cyrillic).isEmpty());
    const QFontInfo used(QApplication::font());
    QVERIFY(!used.family().isEmpty());
    QVERIFY(QFontMetrics(QApplication::font()).inFont(QChar(0x0416))); // Ж
}

void TestScreenshot::windowRendersWithItsLabels()
{
    TestWorkDir work;
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The control strip settles its layout over a few event rounds after the first show.
    QTest::qWait(300);
    const QImage shot = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shot.size(), QSize(1600, 900));

    const QString folder = QStringLiteral(VORANTIX_BUILD_DIR "/screenshots");
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/mainwindow.png");
    QVERIFY(shot.save(path));
    qInfo() << "screenshot:" << path;

    QSet<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 3)
        for (int x = 0; x < shot.width(); x += 3)
            colours.insert(shot.pixel(x, y));
    QVERIFY2(colours.size() > 20, "the window looks blank");

    // The plot gets the larger share of the width, as the panes' stretch factors say.
    QWidget *table = w.findChild<QWidget *>(QStringLiteral("frame"));
    QWidget *plot = w.findChild<QWidget *>(QStringLiteral("plotFrame"));
    QVERIFY(plot->width() > 2 * table->width());

    // Cyrillic label texts leave ink on their labels.
    for (const char *name : {"label", "label_3", "label_5"}) {
        auto *label = w.findChild<QLabel *>(QString::fromLatin1(name));
        QVERIFY(label);
        const QImage image = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRgb background = image.pixel(0, 0);
        QVERIFY2(inkPixels(image, background) > 50, name);
    }
    QVERIFY(inkPixels(w.logFileLabel->grab().toImage().convertToFormat(QImage::Format_RGB32),
                      w.logFileLabel->grab().toImage().convertToFormat(QImage::Format_RGB32).pixel(3, 3)) > 50);
    w.close();
}

VORANTIX_TEST_MAIN(TestScreenshot)
#include "tst_screenshot.moc"
