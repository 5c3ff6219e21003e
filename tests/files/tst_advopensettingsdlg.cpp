/*
 * Checks AdvOpenSettingsDlg, the options form for opening a csv log. The tests cover its starting
 * state and texts, and how its radio buttons set the log type and the absent-value mode and enable
 * the matching widgets. They also cover the core-axis check box, and that the absent value and
 * symbol are taken only when OK is pressed. Widgets are found by object name, so renaming one in
 * the form breaks these tests at the lookup.
 */
#include "files/advopensettingsdlg.h"

#include "testapp.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QtTest>

class TestAdvOpenSettingsDlg : public QObject
{
    Q_OBJECT
private slots:
    void formStartsAsPermanentLog();
    void radioButtonsSetModeAndEnableWidgets_data();
    void radioButtonsSetModeAndEnableWidgets();
    void coreAxisFollowsCheckBox();
    void okTakesTheMarker_data();
    void okTakesTheMarker();
    void cancelTakesNothing();

private:
    // Finds a named child of the dialog and stops the run with qFatal when it is missing, so a
    // renamed widget fails loudly instead of being dereferenced as null.
    template <typename T>
    static T *child(AdvOpenSettingsDlg &dialog, const char *name)
    {
        T *found = dialog.findChild<T *>(QString::fromLatin1(name));
        if (!found)
            qFatal("no %s", name);
        return found;
    }
};

void TestAdvOpenSettingsDlg::formStartsAsPermanentLog()
{
    AdvOpenSettingsDlg dialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("AdvOpenSettingsDlg"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Открыть csv"));
    QCOMPARE(dialog.size(), QSize(301, 238));
    // The form starts as a permanent log (type 1) with an empty cell as the absent marker (mode
    // 1), and with the change-log group and both marker inputs disabled.
    QCOMPARE(dialog.getLogType(), 1);
    QCOMPARE(dialog.getAbsentMode(), 1);
    QCOMPARE(dialog.getAbsentValue(), qint64(0));
    QCOMPARE(dialog.getAbsentSymbol(), QString());
    QVERIFY(!dialog.needCoreAxis());

    QVERIFY(child<QRadioButton>(dialog, "permanentLogRadio")->isChecked());
    QCOMPARE(child<QRadioButton>(dialog, "permanentLogRadio")->text(), QStringLiteral("Постоянный лог"));
    QCOMPARE(child<QRadioButton>(dialog, "changeLogRadio")->text(), QStringLiteral("Лог изменений"));
    QCOMPARE(child<QCheckBox>(dialog, "needCoreAxis")->text(),
             QStringLiteral("Добавить координатную ось для данных лога"));
    auto *group = child<QGroupBox>(dialog, "changeLogSettings");
    QVERIFY(!group->isEnabled());
    QCOMPARE(group->title(), QStringLiteral("Дополнительные настройки"));
    QCOMPARE(child<QLabel>(dialog, "label")->text(), QStringLiteral("Как в логах отображается отсутствие изменений?"));
    QVERIFY(child<QRadioButton>(dialog, "emptyRadio")->isChecked());
    auto *spin = child<QSpinBox>(dialog, "valueSpin");
    QVERIFY(!spin->isEnabled());
    QCOMPARE(spin->minimum(), 0);
    QCOMPARE(spin->maximum(), 99);
    auto *line = child<QLineEdit>(dialog, "symLine");
    QVERIFY(!line->isEnabled());
    QCOMPARE(line->text(), QStringLiteral("-"));
    QCOMPARE(line->placeholderText(), QStringLiteral("0"));
    QCOMPARE(line->maxLength(), 1);
    auto *box = child<QDialogButtonBox>(dialog, "buttonBox");
    QCOMPARE(box->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
}

// Each row clicks the named radio buttons in order and gives the expected state. Log type 2 is the
// change log; absent mode 1 is an empty cell, 2 a number, 3 a character. The spin box is enabled
// only in number mode and the line only in character mode, so a later click must disable what an
// earlier one enabled.
void TestAdvOpenSettingsDlg::radioButtonsSetModeAndEnableWidgets_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<int>("logType");
    QTest::addColumn<int>("absentMode");
    QTest::addColumn<bool>("groupEnabled");
    QTest::addColumn<bool>("spinEnabled");
    QTest::addColumn<bool>("lineEnabled");

    QTest::newRow("change log") << QStringList{"changeLogRadio"} << 2 << 1 << true << false << false;
    QTest::newRow("back to permanent") << QStringList{"changeLogRadio", "permanentLogRadio"} << 1 << 1 << false << false
                                       << false;
    QTest::newRow("number") << QStringList{"changeLogRadio", "valueRadio"} << 2 << 2 << true << true << false;
    QTest::newRow("character") << QStringList{"changeLogRadio", "symRadio"} << 2 << 3 << true << false << true;
    QTest::newRow("character, then empty") << QStringList{"changeLogRadio", "symRadio", "emptyRadio"} << 2 << 1 << true
                                           << false << false;
    QTest::newRow("number, then character") << QStringList{"changeLogRadio", "valueRadio", "symRadio"} << 2 << 3 << true
                                            << false << true;
}

void TestAdvOpenSettingsDlg::radioButtonsSetModeAndEnableWidgets()
{
    QFETCH(QStringList, clicks);
    AdvOpenSettingsDlg dialog;
    // All clicks land on the same dialog, so the later rows test switching from one mode to
    // another.
    for (const QString &name : qAsConst(clicks))
        child<QRadioButton>(dialog, qPrintable(name))->click();
    QTEST(dialog.getLogType(), "logType");
    QTEST(dialog.getAbsentMode(), "absentMode");
    QTEST(child<QGroupBox>(dialog, "changeLogSettings")->isEnabled(), "groupEnabled");
    QTEST(child<QSpinBox>(dialog, "valueSpin")->isEnabled(), "spinEnabled");
    QTEST(child<QLineEdit>(dialog, "symLine")->isEnabled(), "lineEnabled");
}

// Each click toggles the box, and needCoreAxis must follow it both ways.
void TestAdvOpenSettingsDlg::coreAxisFollowsCheckBox()
{
    AdvOpenSettingsDlg dialog;
    auto *box = child<QCheckBox>(dialog, "needCoreAxis");
    box->click();
    QVERIFY(dialog.needCoreAxis());
    box->click();
    QVERIFY(!dialog.needCoreAxis());
}

void TestAdvOpenSettingsDlg::okTakesTheMarker_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("symbol");

    QTest::newRow("number") << "valueRadio" << qint64(42) << QString();
    QTest::newRow("character") << "symRadio" << qint64(0) << "x";
    QTest::newRow("empty cell") << "emptyRadio" << qint64(0) << QString();
}

// Both the spin box and the line are filled whatever the mode. The expected values then show that
// OK keeps only the chosen mode's marker: 42 for a number, x for a character, neither for an empty
// cell.
void TestAdvOpenSettingsDlg::okTakesTheMarker()
{
    QFETCH(QString, mode);
    AdvOpenSettingsDlg dialog;
    child<QRadioButton>(dialog, "changeLogRadio")->click();
    child<QRadioButton>(dialog, qPrintable(mode))->click();
    child<QSpinBox>(dialog, "valueSpin")->setValue(42);
    child<QLineEdit>(dialog, "symLine")->setText(QStringLiteral("x"));
    // Nothing is taken before OK.
    QCOMPARE(dialog.getAbsentValue(), qint64(0));
    QCOMPARE(dialog.getAbsentSymbol(), QString());
    child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QTEST(dialog.getAbsentValue(), "value");
    QTEST(dialog.getAbsentSymbol(), "symbol");
}

// Cancel after choosing number mode and 9 must leave the absent value at its default 0.
void TestAdvOpenSettingsDlg::cancelTakesNothing()
{
    AdvOpenSettingsDlg dialog;
    child<QRadioButton>(dialog, "changeLogRadio")->click();
    child<QRadioButton>(dialog, "valueRadio")->click();
    child<QSpinBox>(dialog, "valueSpin")->setValue(9);
    child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Cancel)->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(dialog.getAbsentValue(), qint64(0));
}

VORANTIX_TEST_MAIN(TestAdvOpenSettingsDlg)
#include "tst_advopensettingsdlg.moc"
