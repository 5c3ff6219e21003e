// Qt's own texts under a system language that is not Russian: the program speaks
// Russian everywhere, so the toolkit's buttons and dialogs do too.
#include "testapp.h"

#include "data/app.h"
#include "data/settings.h"
#include "platform/qttranslations.h"

#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

class TestQtLanguage : public QObject
{
    Q_OBJECT
private slots:
    void closingQuestionReadsRussian();
};

void TestQtLanguage::closingQuestionReadsRussian()
{
    QVERIFY(QLocale::system().language() != QLocale::Russian);
    QVERIFY(installQtTranslations(*qApp));
    // The buttons of the closing questions.
    QMessageBox box(QMessageBox::Question, QString(), QString(),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Отмена"));
    QCOMPARE(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Да"));
    QCOMPARE(box.button(QMessageBox::No)->text(), QStringLiteral("&Нет"));
}

int main(int argc, char *argv[])
{
    // A system language that is not Russian, as on an English or a bare system.
    qunsetenv("LC_ALL");
    qunsetenv("LC_MESSAGES");
    qunsetenv("LANGUAGE");
    qputenv("LANG", "C.UTF-8");
    VORANTIX_TEST_RUN(TestQtLanguage)
}

#include "tst_qtlanguage.moc"
