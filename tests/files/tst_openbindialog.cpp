/*
 * Tests OpenBinDialog, the modal form that gathers a binary log's byte offset, parameter count,
 * dictionary and config paths, signedness and processor. Each test builds the dialog over a
 * TestWorkDir, storing values in the Settings singleton first when it checks how the form is
 * filled, then reads results through the getters or drives child widgets found by object name.
 * File choosers and the config import question are answered by a DialogScript queued before the
 * click that opens them. A `pending()` of 0 afterwards confirms every queued answer was taken.
 */
#include "data/settings.h"
#include "files/openbindialog.h"

#include "dialogscript.h"
#include "testapp.h"
#include "testworkdir.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QtTest>

namespace {

// Answers the "Импорт конфига" question by the text of one of its buttons and
// records the question's title and label.
DialogScript::Answer answerQuestion(const QString &buttonText, QStringList *seen)
{
    // Returns false for any widget that is not a QDialog with a QDialogButtonBox, and for the
    // OpenBinDialog itself, which also carries a button box, so only the question is answered.
    return [=](QWidget *w) {
        auto *dialog = qobject_cast<QDialog *>(w);
        auto *buttons = w->findChild<QDialogButtonBox *>();
        if (!dialog || qobject_cast<OpenBinDialog *>(w) || !buttons)
            return false;
        QStringList texts;
        for (QAbstractButton *b : buttons->buttons())
            texts.append(b->text());
        *seen << dialog->windowTitle() << w->findChild<QLabel *>()->text() << texts.join(QLatin1Char('/'));
        // Every button whose text matches is clicked; if none matches, nothing is clicked but the
        // widget still counts as answered.
        for (QAbstractButton *b : buttons->buttons()) {
            if (b->text() == buttonText)
                b->click();
        }
        return true;
    };
}

} // namespace

class TestOpenBinDialog : public QObject
{
    Q_OBJECT
private slots:
    void fillsFromSettings_data();
    void fillsFromSettings();
    void defaultsWithoutSettings();
    void gettersReadTheForm();
    void cancelledDictionaryChooserEmptiesField();
    void chosenDictionaryFillsField();
    void configRowsCount_data();
    void configRowsCount();
    void cancelledConfigChooserChangesNothing();
};

void TestOpenBinDialog::fillsFromSettings_data()
{
    QTest::addColumn<QString>("processor");
    QTest::addColumn<bool>("tms");
    QTest::newRow("TMS") << "TMS" << true;
    QTest::newRow("INTEL") << "INTEL" << false;
    // The processor name is matched case-sensitively, so "tms" selects Intel.
    QTest::newRow("letter case differs") << "tms" << false;
}

void TestOpenBinDialog::fillsFromSettings()
{
    QFETCH(QString, processor);
    QFETCH(bool, tms);
    TestWorkDir dir;
    Settings *settings = Settings::instance();
    settings->setValue(Settings::BytesOffset, 12);
    settings->setValue(Settings::CountParametrs, 7);
    settings->setValue(Settings::LastDictionary, QStringLiteral("словарь.txt"));
    settings->setValue(Settings::LastConfig, QStringLiteral("c.csv"));
    settings->setValue(Settings::Signed, false);
    settings->setValue(Settings::Processor, processor);
    // The values must be stored before construction, because the constructor fills the form from
    // Settings.
    OpenBinDialog dialog(dir.path());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Настройки открытия файла"));
    QVERIFY(dialog.isModal());
    QCOMPARE(dialog.bytesOffset(), 12);
    QCOMPARE(dialog.countParams(), 7);
    QCOMPARE(dialog.dictionary(), QStringLiteral("словарь.txt"));
    QCOMPARE(dialog.config(), QStringLiteral("c.csv"));
    QCOMPARE(dialog.isSigned(), false);
    QCOMPARE(dialog.isTms(), tms);
    QCOMPARE(dialog.findChild<QRadioButton *>(QStringLiteral("intelRadioButton"))->isChecked(), !tms);
    QCOMPARE(dialog.baseDir, dir.path());
}

// Expects the fallbacks when no earlier value applies: offset 0, 30 parameters, TMS, signed and an
// empty config.
void TestOpenBinDialog::defaultsWithoutSettings()
{
    TestWorkDir dir;
    OpenBinDialog dialog(dir.path());
    QCOMPARE(dialog.bytesOffset(), 0);
    QCOMPARE(dialog.countParams(), 30);
    QVERIFY(dialog.isTms());
    QVERIFY(dialog.isSigned());
    QCOMPARE(dialog.config(), QString());
    auto *box = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    // Only Ok is offered; the form has no Cancel button.
    QCOMPARE(box->standardButtons(), QDialogButtonBox::Ok);
    QCOMPARE(dialog.findChild<QSpinBox *>(QStringLiteral("spinBytesOffset"))->maximum(), 999999);
    QCOMPARE(dialog.findChild<QSpinBox *>(QStringLiteral("spinCountParams"))->minimum(), 1);
}

void TestOpenBinDialog::gettersReadTheForm()
{
    TestWorkDir dir;
    OpenBinDialog dialog(dir.path());
    dialog.findChild<QSpinBox *>(QStringLiteral("spinBytesOffset"))->setValue(999999);
    dialog.findChild<QSpinBox *>(QStringLiteral("spinCountParams"))->setValue(0); // clamps to 1
    dialog.findChild<QRadioButton *>(QStringLiteral("intelRadioButton"))->setChecked(true);
    dialog.findChild<QCheckBox *>(QStringLiteral("checkSigned"))->setChecked(false);
    dialog.findChild<QLineEdit *>(QStringLiteral("leConfig"))->setText(QStringLiteral("x.csv"));
    dialog.findChild<QLineEdit *>(QStringLiteral("leDictionary"))->setText(QStringLiteral("y.txt"));
    QCOMPARE(dialog.bytesOffset(), 999999);
    QCOMPARE(dialog.countParams(), 1);
    QVERIFY(!dialog.isTms());
    QVERIFY(!dialog.isSigned());
    QCOMPARE(dialog.config(), QStringLiteral("x.csv"));
    QCOMPARE(dialog.dictionary(), QStringLiteral("y.txt"));
}

void TestOpenBinDialog::cancelledDictionaryChooserEmptiesField()
{
    TestWorkDir dir;
    Settings::instance()->setValue(Settings::LastDictionary, QStringLiteral("old.txt"));
    OpenBinDialog dialog(dir.path());
    DialogScript script;
    // An empty answer stands for a cancelled chooser.
    script.fileDialog(QString());
    dialog.findChild<QPushButton *>(QStringLiteral("btnChangeDictionary"))->click();
    QCOMPARE(script.pending(), 0);
    // A cancelled dictionary chooser clears the stored name, unlike the config chooser, which
    // keeps its value.
    QCOMPARE(dialog.dictionary(), QString());
}

void TestOpenBinDialog::chosenDictionaryFillsField()
{
    TestWorkDir dir;
    // The file goes under Dictionaries because the chooser is expected to open in that folder.
    const QString path = dir.write("Dictionaries/names.txt", "U1\r\n");
    OpenBinDialog dialog(dir.path());
    QString startFolder;
    QString caption;
    DialogScript script;
    script.add([&](QWidget *w) {
        auto *chooser = qobject_cast<QFileDialog *>(w);
        if (!chooser)
            return false;
        startFolder = chooser->directory().absolutePath();
        caption = chooser->windowTitle();
        chooser->selectFile(path);
        // The path is also typed into the chooser's name field, so that accepting the chooser
        // yields it.
        chooser->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(path);
        static_cast<QDialog *>(chooser)->accept();
        return true;
    });
    dialog.findChild<QPushButton *>(QStringLiteral("btnChangeDictionary"))->click();
    QCOMPARE(caption, QStringLiteral("Выберите словарь"));
    QCOMPARE(startFolder, QDir(dir.path()).absoluteFilePath(QStringLiteral("Dictionaries")));
    QCOMPARE(dialog.dictionary(), path);
}

void TestOpenBinDialog::configRowsCount_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("count");
    QTest::newRow("Да, three rows") << "files/data/bin_config_three_rows.csv" << "Да" << 3;
    // A file with only a header still gives 1, the count spinbox's minimum.
    QTest::newRow("Да, header only gives the minimum") << "files/data/bin_config_header_only.csv" << "Да" << 1;
    // A CR LF file with a blank line still gives 3, so the blank line is counted.
    QTest::newRow("Да, CR LF and a blank line count") << "files/data/bin_config_crlf_blank_line.csv" << "Да" << 3;
    // Answering "Нет" leaves the default of 30, even though the file has five rows.
    QTest::newRow("Нет keeps the count") << "files/data/bin_config_five_rows.csv" << "Нет" << 30;
}

void TestOpenBinDialog::configRowsCount()
{
    QFETCH(QString, fixture);
    QFETCH(QString, answer);
    QFETCH(int, count);
    TestWorkDir dir;
    OpenBinDialog dialog(dir.path());
    const QString path = TestWorkDir::fixture(fixture);
    QStringList seen;
    DialogScript script;
    script.fileDialog(path);
    // The answers are queued in the order the dialogs appear: the file chooser first, then the
    // import question.
    script.add(answerQuestion(answer, &seen));
    dialog.findChild<QPushButton *>(QStringLiteral("btnChangeConfig"))->click();
    QCOMPARE(script.pending(), 0);
    // The question is asked whichever answer is given, always with the same title, text and the
    // two buttons.
    QCOMPARE(seen, (QStringList{QStringLiteral("Импорт конфига"),
                                QStringLiteral("Импортировать количество элементов из конфига?"),
                                QStringLiteral("Да/Нет")}));
    QCOMPARE(dialog.config(), path);
    QCOMPARE(dialog.countParams(), count);
}

void TestOpenBinDialog::cancelledConfigChooserChangesNothing()
{
    TestWorkDir dir;
    Settings::instance()->setValue(Settings::LastConfig, QStringLiteral("kept.csv"));
    OpenBinDialog dialog(dir.path());
    DialogScript script;
    script.fileDialog(QString());
    dialog.findChild<QPushButton *>(QStringLiteral("btnChangeConfig"))->click();
    QCOMPARE(script.pending(), 0);
    // A cancelled config chooser keeps both the stored config and the count of 30, and no question
    // is asked.
    QCOMPARE(dialog.config(), QStringLiteral("kept.csv"));
    QCOMPARE(dialog.countParams(), 30);
}

// The test class declares Q_OBJECT inside this .cpp file, so moc's output for it is included here.
VORANTIX_TEST_MAIN(TestOpenBinDialog)
#include "tst_openbindialog.moc"
