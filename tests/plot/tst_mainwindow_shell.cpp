#include "testapp.h"
#include "testworkdir.h"

#include "plot/mainwindow.h"

#include <QtTest>

class TestMainWindowShell : public QObject
{
    Q_OBJECT
private slots:
    void constructs();
};

void TestMainWindowShell::constructs()
{
    TestWorkDir dir;
    MainWindow w;
    QVERIFY(w.model);
    QVERIFY(w.cursorLine);
}

VORANTIX_TEST_MAIN(TestMainWindowShell)
#include "tst_mainwindow_shell.moc"
