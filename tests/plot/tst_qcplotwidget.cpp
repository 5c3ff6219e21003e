/*
 * Checks that QCPlotWidget hands each key press to its keyTarget and that arrow and page keys sent
 * to it inside a QScrollArea leave the area's scroll position at 0, with or without a target.
 */
#include "testapp.h"

#include "plot/qcplotwidget.h"

#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

namespace {

class KeyRecorder : public QWidget
{
public:
    QList<int> keys;

protected:
    // Records each key it receives, standing in as the plot's key target.
    void keyPressEvent(QKeyEvent *event) override { keys << event->key(); }
};

} // namespace

// The plot's container passes key presses to its target and never lets them
// scroll the plot area.
class TestQCPlotWidget : public QObject
{
    Q_OBJECT
private slots:
    void keysReachTheTarget();
    void arrowKeysNeverScrollThePlotArea_data();
    void arrowKeysNeverScrollThePlotArea();
};

void TestQCPlotWidget::keysReachTheTarget()
{
    KeyRecorder target;
    QCPlotWidget plot;
    // No target is set by default; the test assigns one directly through the public pointer.
    QVERIFY(!plot.keyTarget);
    plot.keyTarget = &target;
    QTest::keyClick(&plot, Qt::Key_Left);
    QTest::keyClick(&plot, Qt::Key_Escape);
    QCOMPARE(target.keys, QList<int>({Qt::Key_Left, Qt::Key_Escape}));
}

void TestQCPlotWidget::arrowKeysNeverScrollThePlotArea_data()
{
    QTest::addColumn<bool>("withTarget");
    QTest::newRow("no target") << false;
    QTest::newRow("target") << true;
}

void TestQCPlotWidget::arrowKeysNeverScrollThePlotArea()
{
    QFETCH(bool, withTarget);
    KeyRecorder target;
    QScrollArea area;
    auto *plot = new QCPlotWidget;
    // Taller than the 200-pixel area, so the vertical bar can scroll and any stray scrolling would
    // show.
    plot->setMinimumHeight(2000);
    plot->setFocusPolicy(Qt::StrongFocus);
    if (withTarget)
        plot->keyTarget = &target;
    area.setWidget(plot);
    area.setWidgetResizable(true);
    area.resize(300, 200);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    QScrollBar *bar = area.verticalScrollBar();
    QVERIFY(bar->maximum() > 0);

    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    // Sent directly so the event can be inspected afterwards; an ignored key event would go on to
    // the scroll area, which scrolls on these keys.
    QApplication::sendEvent(plot, &down);
    QKeyEvent pageDown(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QApplication::sendEvent(plot, &pageDown);

    QVERIFY(down.isAccepted());
    QCOMPARE(bar->value(), 0);
    QCOMPARE(target.keys.size(), withTarget ? 2 : 0);
}

VORANTIX_TEST_MAIN(TestQCPlotWidget)
#include "tst_qcplotwidget.moc"
