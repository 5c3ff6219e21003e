// Qt's own translations: under a Russian system language the toolkit's standard
// buttons and dialogs read Russian; without a translation nothing is installed.
#include "testapp.h"

#include "data/app.h"
#include "data/settings.h"
#include "platform/qttranslations.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>
#include <QtTest>

class TestQtTranslations : public QObject
{
    Q_OBJECT
private slots:
    void russianSystemLanguage();
    void untranslatedLanguageInstallsNothing();
};

// main() below starts the process with LANG=ru_RU.UTF-8 as its only language
// setting; Qt takes the system locale from it whether or not the C library has
// that locale.
void TestQtTranslations::russianSystemLanguage()
{
    QCOMPARE(QLocale::system().language(), QLocale::Russian);
    QVERIFY(installQtTranslations(*qApp));

    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Отмена"));
    QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Да"));

    // The file dialog's own labels ("Look in", "Files of type").
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QStringList labels;
    for (const QLabel *label : dialog.findChildren<QLabel *>())
        labels.append(label->text());
    QVERIFY2(!labels.contains(QStringLiteral("Look in:")), qPrintable(labels.join(QLatin1Char('|'))));
    QVERIFY2(!labels.contains(QStringLiteral("Files of type:")), qPrintable(labels.join(QLatin1Char('|'))));

    QColorDialog colours;
    colours.setOption(QColorDialog::DontUseNativeDialog);
    const auto colourButtons = colours.findChildren<QPushButton *>();
    QStringList colourTexts;
    for (const QPushButton *b : colourButtons)
        colourTexts.append(b->text());
    QVERIFY2(colourTexts.contains(QStringLiteral("Отмена")), qPrintable(colourTexts.join(QLatin1Char('|'))));

    // Take them out again for the next case.
    for (QTranslator *t : qApp->findChildren<QTranslator *>()) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
}

void TestQtTranslations::untranslatedLanguageInstallsNothing()
{
    QVERIFY(!installQtTranslations(*qApp, QLocale(QLocale::Swahili, QLocale::Kenya)));
    QVERIFY(qApp->findChildren<QTranslator *>().isEmpty());
    QDialogButtonBox buttons(QDialogButtonBox::Cancel);
    QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancel"));
}

int main(int argc, char *argv[])
{
    // The system language as a Russian user's session sets it (CTest sets LC_ALL=C.UTF-8).
    qunsetenv("LC_ALL");
    qunsetenv("LC_MESSAGES");
    qunsetenv("LANGUAGE");
    qputenv("LANG", "ru_RU.UTF-8");
    VORANTIX_TEST_RUN(TestQtTranslations)
}

#include "tst_qttranslations.moc"
