/*
 * Checks the toggle-switch check box: which mouse presses flip it, that Space flips it, the size
 * it asks for and what it paints. Each data-driven test builds a fresh SliderButton, sets its text
 * and state, then drives it with QTest events or renders it with grab(). The test results are
 * checked against the table rows. The press test also spies on clicked, stateChanged, pressed and
 * released, which pins down the exact signals a press may emit.
 */
#include "testapp.h"

#include "plot/sliderbutton.h"

#include <QFontMetrics>
#include <QSignalSpy>
#include <QtTest>

// The toggle switch: only a left press on the 32 x 16 switch toggles it.
class TestSliderButton : public QObject
{
    Q_OBJECT
private slots:
    void presses_data();
    void presses();
    void spaceTogglesLikeAClick();
    void sizeHint_data();
    void sizeHint();
    void drawsTrackAndKnob_data();
    void drawsTrackAndKnob();
};

// The rows probe the switch's 32 x 16 area: x runs 0 to 31 and y runs 0 to 15. They cover a point
// inside, three corners, one pixel past the right and bottom edges, and a point on the text. The
// right and middle buttons must never toggle, whatever the start state.
void TestSliderButton::presses_data()
{
    QTest::addColumn<bool>("startOn");
    QTest::addColumn<int>("button");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("toggles");
    QTest::newRow("left inside, off to on") << false << int(Qt::LeftButton) << QPoint(8, 8) << true;
    QTest::newRow("left inside, on to off") << true << int(Qt::LeftButton) << QPoint(8, 8) << true;
    QTest::newRow("left on the top right corner") << false << int(Qt::LeftButton) << QPoint(31, 0) << true;
    QTest::newRow("left on the bottom left corner") << false << int(Qt::LeftButton) << QPoint(0, 15) << true;
    QTest::newRow("left just below the switch") << false << int(Qt::LeftButton) << QPoint(8, 16) << false;
    QTest::newRow("left on the bottom right corner") << false << int(Qt::LeftButton) << QPoint(31, 15) << true;
    QTest::newRow("left just right of the switch") << false << int(Qt::LeftButton) << QPoint(32, 8) << false;
    QTest::newRow("left on the text") << false << int(Qt::LeftButton) << QPoint(60, 8) << false;
    QTest::newRow("right inside") << false << int(Qt::RightButton) << QPoint(8, 8) << false;
    QTest::newRow("middle inside") << true << int(Qt::MiddleButton) << QPoint(8, 8) << false;
}

void TestSliderButton::presses()
{
    QFETCH(bool, startOn);
    QFETCH(int, button);
    QFETCH(QPoint, at);
    QFETCH(bool, toggles);
    SliderButton slider;
    slider.setText(QStringLiteral("Сканер (F7)"));
    // The button is 200 wide so that x 60 lands on the text rather than outside the widget. It is
    // 16 high so that y 16 is just past the switch.
    slider.resize(200, 16);
    slider.setChecked(startOn);
    QSignalSpy clicks(&slider, &QAbstractButton::clicked);
    QSignalSpy states(&slider, &QCheckBox::stateChanged);
    QSignalSpy pressed(&slider, &QAbstractButton::pressed);
    QSignalSpy released(&slider, &QAbstractButton::released);

    QTest::mousePress(&slider, Qt::MouseButton(button), Qt::NoModifier, at);
    QTest::mouseRelease(&slider, Qt::MouseButton(button), Qt::NoModifier, at);

    QCOMPARE(slider.isChecked(), toggles ? !startOn : startOn);
    QCOMPARE(clicks.count(), toggles ? 1 : 0);
    QCOMPARE(states.count(), toggles ? 1 : 0);
    // clicked carries the new checked state as its first argument. After a toggle from off, it
    // must be true.
    if (toggles)
        QCOMPARE(clicks.first().first().toBool(), !startOn);
    // No row, toggling or not, may emit pressed or released.
    QCOMPARE(pressed.count(), 0);
    QCOMPARE(released.count(), 0);
}

// A Space key click on an unchecked button must check it and emit clicked once, as a left click on
// the switch does.
void TestSliderButton::spaceTogglesLikeAClick()
{
    SliderButton slider;
    slider.setText(QStringLiteral("X (F5)"));
    QSignalSpy clicks(&slider, &QAbstractButton::clicked);
    QTest::keyClick(&slider, Qt::Key_Space);
    QVERIFY(slider.isChecked());
    QCOMPARE(clicks.count(), 1);
}

void TestSliderButton::sizeHint_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("X (F5)") << QStringLiteral("X (F5)");
    QTest::newRow("Cyrillic") << QStringLiteral("Мин. размер графиков (F9)");
    QTest::newRow("no text") << QString();
}

void TestSliderButton::sizeHint()
{
    QFETCH(QString, text);
    SliderButton slider;
    slider.setText(text);
    // Measuring with the widget as paint device uses the same font and resolution the button
    // measures with.
    const int width = QFontMetrics(QApplication::font(), &slider).horizontalAdvance(text);
    // The expected width is the text's advance plus 40, which is 8 more than the 32-pixel switch.
    // For example, a text 30 px wide gives 70 x 16. With no text, only the 32 x 16 switch is asked
    // for.
    QCOMPARE(slider.sizeHint(), QSize(text.isEmpty() ? 32 : width + 40, 16));
}

void TestSliderButton::drawsTrackAndKnob_data()
{
    QTest::addColumn<bool>("on");
    QTest::newRow("off") << false;
    QTest::newRow("on") << true;
}

void TestSliderButton::drawsTrackAndKnob()
{
    QFETCH(bool, on);
    SliderButton slider;
    slider.setText(QStringLiteral("Маркеры (F8)"));
    // The widget is sized to its hint so the text area right of the switch exists in the grabbed
    // image.
    slider.resize(slider.sizeHint());
    slider.setChecked(on);
    const QImage image = slider.grab().toImage();
    const QColor track = on ? QColor(0, 207, 0) : QColor(Qt::lightGray);
    // The knob covers one end, the bare track shows at the other.
    const QPoint bareTrack = on ? QPoint(6, 8) : QPoint(25, 8);
    // The white knob sits around x 8 when off and around x 24 when on, one in each half of the
    // 32-pixel track.
    const QPoint knob = on ? QPoint(24, 8) : QPoint(8, 8);
    QCOMPARE(image.pixelColor(bareTrack).rgb(), track.rgb());
    QCOMPARE(image.pixelColor(knob).rgb(), QColor(Qt::white).rgb());
    // Some text is drawn right of the switch.
    bool dark = false;
    // Scans columns from x 40 over the switch's 16 rows, stopping at the first pixel whose grey
    // level is below 100.
    for (int x = 40; x < image.width() && !dark; ++x)
        for (int y = 0; y < 16 && !dark; ++y)
            dark = qGray(image.pixel(x, y)) < 100;
    QVERIFY(dark);
}

VORANTIX_TEST_MAIN(TestSliderButton)
#include "tst_sliderbutton.moc"
