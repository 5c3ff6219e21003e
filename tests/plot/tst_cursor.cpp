/*
 * Exercises the plot window's data cursor. The tests cover how mouse presses, drags, arrow keys
 * and direct key setting move it, the key and index text it shows, and the values it writes into
 * the model's value column. They also cover how Escape and switching the cursor off behave. Most
 * tests build a window through prepare, which loads the two rows, can show and replot the window
 * so pixels map to keys, and turns the cursor on with its check box. mouse sends events straight
 * to the plot at a key's pixel, and value reads a row's value back from the model.
 */
#include "dialogscript.h"
#include "plotwindow.h"
#include "testapp.h"
#include "testbounds.h"

#include "plot/parsbox.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMessageBox>

// Ten samples 0, 10, ..., 90 (and their doubles) at keys 100, 102, ..., 118.
class TestCursor : public QObject
{
    Q_OBJECT
private slots:
    void pressOutsideDataClampsToEnds_data();
    void pressOutsideDataClampsToEnds();
    void indexTextShowsFractionOfSample();
    void arrowKeysStepOneSample_data();
    void arrowKeysStepOneSample();
    void rightDragMovesCursorOnlyWhenShown();
    void dragAndZoomFollowSelectedAxis_data();
    void dragAndZoomFollowSelectedAxis();
    void escapeOnPlotRescales();
    void escapeOnTableClearsSelection();
    void switchingOffZeroesValues();
    void valuesAreRightBeforeFirstPaint();
    void parsBoxAndTimeLineFollowCursor();
    void withoutRowsOnlyTheLineMoves();
    void keyTextOfMicrosecondCaptureTellsPointsApart();

private:
    void prepare(PlotWindow &pw, bool shown = true);
    void mouse(PlotWindow &pw, QEvent::Type type, double key, Qt::MouseButton button, Qt::MouseButtons buttons);
    double value(PlotWindow &pw, int row);
};

void TestCursor::prepare(PlotWindow &pw, bool shown)
{
    // Samples two apart starting at 100 give keys 100 to 118. Row 1 is row 0 doubled, which lets
    // the tests check both rows at once.
    pw.load({{0, 10, 20, 30, 40, 50, 60, 70, 80, 90}, {0, 20, 40, 60, 80, 100, 120, 140, 160, 180}}, 2.0, 100.0);
    if (shown) {
        pw.w().show();
        QVERIFY(QTest::qWaitForWindowExposed(&pw.w()));
        // Replots after exposure so coordToPixel works with the real axis size.
        pw.plot()->replot();
    }
    pw.child<QCheckBox>("checkCursor")->click();
    QVERIFY(pw.w().cursorLine->visible());
}

void TestCursor::mouse(PlotWindow &pw, QEvent::Type type, double key, Qt::MouseButton button,
                       Qt::MouseButtons buttons)
{
    QCustomPlot *plot = pw.plot();
    // The vertical position is the first axis rect's centre, so every event lands inside the
    // plotting area.
    const QPointF at(plot->xAxis->coordToPixel(key), plot->axisRect(0)->center().y());
    QMouseEvent event(type, at, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(plot, &event);
}

double TestCursor::value(PlotWindow &pw, int row)
{
    return pw.model()->data(pw.model()->index(row, DataModel::ColValue)).toDouble();
}

void TestCursor::pressOutsideDataClampsToEnds_data()
{
    QTest::addColumn<double>("key");
    QTest::addColumn<QString>("keyText");
    QTest::addColumn<QString>("indexText");
    QTest::addColumn<double>("value0");
    // The range 50..170 puts both keys on screen but outside the data. 60 clamps to key 100, index
    // 0, and 150 clamps to key 118, index 9.
    QTest::newRow("left of the first point") << 60.0 << "100.00" << "0.00" << 0.0;
    QTest::newRow("right of the last point") << 150.0 << "118.00" << "9.00" << 90.0;
}

void TestCursor::pressOutsideDataClampsToEnds()
{
    QFETCH(double, key);
    QFETCH(QString, keyText);
    QFETCH(QString, indexText);
    QFETCH(double, value0);
    PlotWindow pw;
    prepare(pw);
    pw.plot()->xAxis->setRange(50, 170);
    mouse(pw, QEvent::MouseButtonPress, key, Qt::RightButton, Qt::RightButton);
    mouse(pw, QEvent::MouseButtonRelease, key, Qt::RightButton, Qt::NoButton);

    QCOMPARE(pw.w().cursorKeyText->text(), keyText);
    QCOMPARE(pw.w().cursorIndexText->text(), indexText);
    QCOMPARE(value(pw, 0), value0);
    QCOMPARE(value(pw, 1), 2 * value0);
    // The line sits on the clamped key, not on the pressed one.
    QCOMPARE(pw.w().cursorLine->start->key(), keyText.toDouble());
    QCOMPARE(pw.w().cursorLine->end->key(), keyText.toDouble());
    // The key asked for is kept, unclamped, for later refreshes.
    QVERIFY(qAbs(pw.w().cursorKey - key) < 1.0);
}

void TestCursor::indexTextShowsFractionOfSample()
{
    PlotWindow pw;
    prepare(pw);
    pw.w().setCursorToKey(110.74);
    QCOMPARE(pw.w().cursorKeyText->text(), QStringLiteral("110.74"));
    // The index text is (110.74 - 100) / 2 = 5.37, the fractional position between samples.
    QCOMPARE(pw.w().cursorIndexText->text(), QStringLiteral("5.37"));
    // Nearest sample: 110.74 is closer to key 110 (sample 5) than to 112.
    QCOMPARE(value(pw, 0), 50.0);
}

void TestCursor::arrowKeysStepOneSample_data()
{
    QTest::addColumn<double>("startKey");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("indexText");
    QTest::newRow("5.00 right") << 110.0 << int(Qt::Key_Right) << "6.00";
    QTest::newRow("5.00 left") << 110.0 << int(Qt::Key_Left) << "4.00";
    // From a fractional index an arrow goes to the next whole sample in its direction. 5.37 goes
    // up to 6 or down to 5, not to 6.37 or 4.37.
    QTest::newRow("5.37 right") << 110.74 << int(Qt::Key_Right) << "6.00";
    QTest::newRow("5.37 left") << 110.74 << int(Qt::Key_Left) << "5.00";
    // At either end the arrow keeps the index where it is.
    QTest::newRow("end right stays") << 118.0 << int(Qt::Key_Right) << "9.00";
    QTest::newRow("begin left stays") << 100.0 << int(Qt::Key_Left) << "0.00";
}

void TestCursor::arrowKeysStepOneSample()
{
    QFETCH(double, startKey);
    QFETCH(int, key);
    QFETCH(QString, indexText);
    PlotWindow pw;
    prepare(pw);
    pw.w().setCursorToKey(startKey);
    QTest::keyClick(&pw.w(), Qt::Key(key));
    QCOMPARE(pw.w().cursorIndexText->text(), indexText);
    // Key and value follow the index: index 6 gives key 112 and a row 0 value of 60.
    QCOMPARE(pw.w().cursorKey, 100.0 + 2 * indexText.toDouble());
    QCOMPARE(value(pw, 0), 10 * indexText.toDouble());

    // Switched off, the keys leave the cursor alone.
    pw.child<QCheckBox>("checkCursor")->click();
    const QString before = pw.w().cursorIndexText->text();
    QTest::keyClick(&pw.w(), Qt::Key_Right);
    QCOMPARE(pw.w().cursorIndexText->text(), before);
}

void TestCursor::rightDragMovesCursorOnlyWhenShown()
{
    PlotWindow pw;
    prepare(pw);
    pw.plot()->xAxis->setRange(100, 118);
    // Keys come from whole pixels, so they land near, not on, the sample.
    mouse(pw, QEvent::MouseButtonPress, 104, Qt::RightButton, Qt::RightButton);
    QVERIFY(qAbs(pw.w().cursorIndexText->text().toDouble() - 2.0) < 0.1);
    mouse(pw, QEvent::MouseMove, 112, Qt::NoButton, Qt::RightButton);
    QVERIFY(qAbs(pw.w().cursorIndexText->text().toDouble() - 6.0) < 0.1);
    // Index 6 on row 1 holds 2 * 60.
    QCOMPARE(value(pw, 1), 120.0);
    mouse(pw, QEvent::MouseButtonRelease, 112, Qt::RightButton, Qt::NoButton);

    // Moving without the right button, or a left press, does not move it.
    mouse(pw, QEvent::MouseMove, 106, Qt::NoButton, Qt::NoButton);
    mouse(pw, QEvent::MouseButtonPress, 106, Qt::LeftButton, Qt::LeftButton);
    mouse(pw, QEvent::MouseButtonRelease, 106, Qt::LeftButton, Qt::NoButton);
    QVERIFY(qAbs(pw.w().cursorIndexText->text().toDouble() - 6.0) < 0.1);

    // With the cursor switched off, a right drag leaves it at about 6.
    pw.child<QCheckBox>("checkCursor")->click();
    mouse(pw, QEvent::MouseButtonPress, 102, Qt::RightButton, Qt::RightButton);
    mouse(pw, QEvent::MouseMove, 108, Qt::NoButton, Qt::RightButton);
    mouse(pw, QEvent::MouseButtonRelease, 108, Qt::RightButton, Qt::NoButton);
    QVERIFY(qAbs(pw.w().cursorIndexText->text().toDouble() - 6.0) < 0.1);
}

void TestCursor::dragAndZoomFollowSelectedAxis_data()
{
    QTest::addColumn<int>("selectedAxis");
    QTest::addColumn<int>("direction");
    QTest::newRow("time axis selected") << int(QCPAxis::atBottom) << int(Qt::Horizontal);
    QTest::newRow("value axis selected") << int(QCPAxis::atLeft) << int(Qt::Vertical);
    // 0 selects no axis part at all, so drag and zoom keep both orientations.
    QTest::newRow("nothing selected") << 0 << int(Qt::Horizontal | Qt::Vertical);
}

void TestCursor::dragAndZoomFollowSelectedAxis()
{
    QFETCH(int, selectedAxis);
    QFETCH(int, direction);
    PlotWindow pw;
    prepare(pw);
    QCPAxisRect *first = pw.plot()->axisRect(0);
    QCPAxisRect *second = pw.w().createAxisRect();
    if (selectedAxis) {
        first->axis(QCPAxis::AxisType(selectedAxis))->setSelectedParts(QCPAxis::spAxis | QCPAxis::spTickLabels);
    }
    // Both orientations are cleared first, so the checks see what the press handler sets rather
    // than a default.
    first->setRangeDrag(Qt::Orientations());
    first->setRangeZoom(Qt::Orientations());
    QMouseEvent press(QEvent::MouseButtonPress, first->center(), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    pw.call("on_plotMousePress", "QMouseEvent*", &press);
    QCOMPARE(int(first->rangeDrag()), direction);
    // The new axis rect keeps both orientations; the selection on the first rect does not reach
    // it.
    QCOMPARE(int(second->rangeDrag()), int(Qt::Horizontal | Qt::Vertical));

    // One wheel notch upward over the first rect's centre; the zoom orientation must follow the
    // same selection as the drag.
    QWheelEvent wheel(first->center(), pw.plot()->mapToGlobal(first->center()), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(pw.plot(), &wheel);
    QCOMPARE(int(first->rangeZoom()), direction);
}

void TestCursor::escapeOnPlotRescales()
{
    PlotWindow pw;
    prepare(pw);
    // Key events need an active window and real focus; the QTRY waits until the focus arrives.
    QApplication::setActiveWindow(&pw.w());
    QVERIFY(QTest::qWaitForWindowActive(&pw.w()));
    QCustomPlot *plot = pw.plot();
    plot->xAxis->setRange(0, 1);
    plot->yAxis->setRange(0, 1);
    plot->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(plot->hasFocus(), TestBounds::answerMs);
    QTest::keyClick(&pw.w(), Qt::Key_Escape);
    // Escape rescales to the data: keys 100..118, and values 0..180 widened by 4.5 on each side,
    // which is 2.5 % of 180.
    QCOMPARE(plot->xAxis->range(), QCPRange(100, 118));
    QCOMPARE(plot->yAxis->range(), QCPRange(-4.5, 184.5));
}

void TestCursor::escapeOnTableClearsSelection()
{
    PlotWindow pw;
    prepare(pw);
    QApplication::setActiveWindow(&pw.w());
    QVERIFY(QTest::qWaitForWindowActive(&pw.w()));
    auto *table = pw.child<QTableView>("tableView");
    table->selectRow(1);
    QVERIFY(table->selectionModel()->hasSelection());
    table->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(table->hasFocus(), TestBounds::answerMs);
    QTest::keyClick(&pw.w(), Qt::Key_Escape);
    // Escape from the table clears the selection and hands focus back to the window.
    QVERIFY(!table->selectionModel()->hasSelection());
    QTRY_VERIFY_WITH_TIMEOUT(pw.w().hasFocus(), TestBounds::answerMs);

    // With the focus on the window, the arrow keys reach the cursor.
    pw.w().setCursorToKey(110);
    // Sent to whichever widget holds focus, showing the key reaches the cursor from there: index 5
    // steps to 6.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QCOMPARE(pw.w().cursorIndexText->text(), QStringLiteral("6.00"));
}

void TestCursor::switchingOffZeroesValues()
{
    PlotWindow pw;
    prepare(pw);
    QCustomPlot *plot = pw.plot();
    auto *check = pw.child<QCheckBox>("checkCursor");
    auto *edit = pw.child<QDateTimeEdit>("timeEdit");
    QVERIFY(edit->isEnabled());
    pw.w().setCursorToKey(112);
    QCOMPARE(value(pw, 0), 60.0);

    QSignalSpy spy(&pw.w(), &MainWindow::valuesChanged);
    check->click();
    // Turning the cursor off emits valuesChanged once and writes zeros into both rows, with the
    // value text 0.0000.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(value(pw, 0), 0.0);
    QCOMPARE(value(pw, 1), 0.0);
    QCOMPARE(pw.model()->data(pw.model()->index(0, DataModel::ColValueText)).toString(), QStringLiteral("0.0000"));
    QVERIFY(!pw.w().cursorLine->visible());
    QVERIFY(!pw.w().cursorKeyText->visible());
    QVERIFY(!edit->isEnabled());
    // The time edit is disabled and reset to the epoch.
    QCOMPARE(edit->dateTime(), QDateTime::fromSecsSinceEpoch(0));

    plot->xAxis->setRange(104, 108);
    check->click();
    // Switched back on, the cursor starts at the middle of the visible range: (104 + 108) / 2 =
    // 106, which is index 3 with value 30.
    QCOMPARE(pw.w().cursorKey, 106.0);
    QCOMPARE(pw.w().cursorIndexText->text(), QStringLiteral("3.00"));
    QCOMPARE(value(pw, 0), 30.0);
    QVERIFY(pw.w().cursorIndexText->visible());
}

void TestCursor::valuesAreRightBeforeFirstPaint()
{
    PlotWindow pw;
    // The window is never shown or replotted, so the values must come from the keys alone.
    prepare(pw, false);
    pw.w().setCursorToKey(108);
    QCOMPARE(value(pw, 0), 40.0);
    QCOMPARE(value(pw, 1), 80.0);
    // 116.2 gives index 8.1, whose nearest sample, 8, holds 80.
    pw.w().setCursorToKey(116.2);
    QCOMPARE(value(pw, 0), 80.0);
}

void TestCursor::parsBoxAndTimeLineFollowCursor()
{
    PlotWindow pw;
    // P1 holds 1234.9, -7.5 and 3 at keys 100, 102 and 104. P2 becomes a time column with samples
    // 10 ms apart.
    QVector<LogParam *> params = ParamFactory::makeList({{1234.9, -7.5, 3}, {0, 0, 0}}, 2.0, 100.0);
    const QDateTime t0(QDate(2025, 10, 13), QTime(8, 5, 9, 42));
    params[1]->isTimeColumn = true;
    for (int i = 0; i < 3; ++i)
        params[1]->appendTime(t0.addMSecs(10 * i));
    pw.load(params);
    pw.child<QCheckBox>("checkCursor")->click();
    auto *table = pw.child<QTableView>("tableView");
    // Makes P1 the current row without selecting it; the bit view follows the current row.
    table->selectionModel()->setCurrentIndex(pw.model()->index(0, 0), QItemSelectionModel::NoUpdate);

    pw.w().setCursorToKey(100);
    // The bit view gets 1234.9 cut to 1234, and -7.5 becomes -7 taken as an unsigned 16-bit value.
    QCOMPARE(pw.w().parsBox->value, quint16(1234));
    pw.w().setCursorToKey(102);
    QCOMPARE(pw.w().parsBox->value, quint16(-7));

    auto *timeLine = pw.child<QComboBox>("selectTimeLine");
    // Item data 1 makes row P2 the time line. The time edit then shows P2's time at the cursor's
    // sample: key 102 is sample 1, so t0 plus 10 ms.
    timeLine->addItem(QStringLiteral("P2"), 1);
    timeLine->setCurrentIndex(1);
    QCOMPARE(pw.child<QDateTimeEdit>("timeEdit")->dateTime(), t0.addMSecs(10));
    pw.w().setCursorToKey(104);
    QCOMPARE(pw.child<QDateTimeEdit>("timeEdit")->dateTime(), t0.addMSecs(20));

    // A new file: the bit view drops the old parameter at once, not at the next
    // cursor step; an emptied table leaves it empty too.
    auto *name = pw.w().parsBox->findChild<QLineEdit *>(QStringLiteral("selectedItem"));
    QCOMPARE(name->text(), QStringLiteral("P1"));
    pw.load({{5, 6}, {7, 8}});
    // Loading new rows resets the bit view at once.
    QCOMPARE(name->text(), QStringLiteral("<not selected>"));
    QCOMPARE(pw.w().parsBox->value, quint16(0));
    table->selectionModel()->setCurrentIndex(pw.model()->index(1, 0), QItemSelectionModel::NoUpdate);
    pw.w().setCursorToKey(0);
    QCOMPARE(name->text(), QStringLiteral("P2"));
    DialogScript script;
    // Loading no rows opens a message box, which is answered with Ok.
    script.messageBox(QMessageBox::Ok);
    pw.load(QVector<LogParam *>());
    QCOMPARE(name->text(), QStringLiteral("<not selected>"));
}

void TestCursor::withoutRowsOnlyTheLineMoves()
{
    PlotWindow pw;
    // With no data loaded, the cursor can still be turned on and set.
    pw.child<QCheckBox>("checkCursor")->click();
    pw.w().setCursorToKey(12.345);
    // Without rows, both texts show the key itself rounded to two decimals, while the line keeps
    // the exact key.
    QCOMPARE(pw.w().cursorKeyText->text(), QStringLiteral("12.35"));
    QCOMPARE(pw.w().cursorIndexText->text(), QStringLiteral("12.35"));
    QCOMPARE(pw.w().cursorLine->start->key(), 12.345);
    // With no samples to step to, the arrow key changes nothing.
    QTest::keyClick(&pw.w(), Qt::Key_Right);
    QCOMPARE(pw.w().cursorIndexText->text(), QStringLiteral("12.35"));
}

// An oscillogram's keys are seconds: points 10 us apart read apart, each as its
// own key, while the index keeps its two decimals.
void TestCursor::keyTextOfMicrosecondCaptureTellsPointsApart()
{
    PlotWindow pw;
    QVector<LogParam *> params = ParamFactory::makeList({{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}, 1e-5, -5e-5);
    // A keysInMsec of 0 keeps the keys in seconds.
    params[0]->keysInMsec = 0;
    pw.load(params);
    pw.child<QCheckBox>("checkCursor")->click();
    // Eleven samples 10 us apart, from -50 us to +50 us; ten steps to the right walk through all
    // of them.
    pw.w().setCursorToKey(-5e-5);
    QStringList keys{pw.w().cursorKeyText->text()};
    for (int i = 1; i <= 10; ++i) {
        QTest::keyClick(&pw.w(), Qt::Key_Right);
        QCOMPARE(pw.w().cursorIndexText->text(), QString::number(i) + QStringLiteral(".00"));
        keys.append(pw.w().cursorKeyText->text());
    }
    QCOMPARE(keys.first(), QStringLiteral("-0.00005"));
    QCOMPARE(keys.at(5), QStringLiteral("0.00000"));
    QCOMPARE(keys.last(), QStringLiteral("0.00005"));
    // Each text must read back within 1e-9 of its sample key; on failure the message lists all
    // eleven texts.
    for (int i = 0; i <= 10; ++i)
        QVERIFY2(qAbs(keys.at(i).toDouble() - (-5e-5 + i * 1e-5)) < 1e-9, qPrintable(keys.join(QLatin1Char('|'))));
}

VORANTIX_TEST_MAIN(TestCursor)
#include "tst_cursor.moc"
