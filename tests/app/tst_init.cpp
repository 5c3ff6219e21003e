#include "testapp.h"
#include "testworkdir.h"

#include "data/app.h"
#include "data/settings.h"
#include "plot/mainwindow.h"

#include <QProcess>
#include <QtTest>

#include <cstdio>
#include <cstring>
#include <memory>

extern "C" MainWindow *init(QWidget *parent);

// The exported entry: a host gets a further main window, unshown. The first window
// of the process takes the versioned title; later ones keep the program's name.
class TestInit : public QObject
{
    Q_OBJECT
private slots:
    void firstWindowFromInitTakesTheVersionedTitle();
    void laterWindowsKeepTheProgramName();
    void parentOwnsTheWindow();
    void withoutTheProgramsApplicationObjectNothingIsCreated();
};

void TestInit::firstWindowFromInitTakesTheVersionedTitle()
{
    TestWorkDir work;
    std::unique_ptr<MainWindow> w(init(nullptr));
    QVERIFY(w);
    QVERIFY(!w->isVisible());
    // The version resource ends with CR LF; the title does not.
    QCOMPARE(w->windowTitle(), QStringLiteral("Vorantix. 1.1.33"));
}

void TestInit::laterWindowsKeepTheProgramName()
{
    TestWorkDir work;
    std::unique_ptr<MainWindow> second(init(nullptr));
    std::unique_ptr<MainWindow> third(new MainWindow);
    QCOMPARE(second->windowTitle(), QStringLiteral("Vorantix"));
    QCOMPARE(third->windowTitle(), QStringLiteral("Vorantix"));
    QVERIFY(second->model != third->model);
    QVERIFY(second->converter != third->converter);
}

void TestInit::parentOwnsTheWindow()
{
    TestWorkDir work;
    auto host = std::make_unique<QWidget>();
    QPointer<MainWindow> w = init(host.get());
    QVERIFY(w);
    QCOMPARE(w->parentWidget(), host.get());
    QVERIFY(!w->isVisible());
    host.reset();
    QVERIFY(w.isNull());
}

void TestInit::withoutTheProgramsApplicationObjectNothingIsCreated()
{
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments({QStringLiteral("--bare-host")});
    child.start();
    QVERIFY(child.waitForFinished(60000));
    const QByteArray out = child.readAllStandardOutput();
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(out.trimmed(), QByteArray("null, 0 windows"));
    QCOMPARE(child.exitCode(), 0);
}

// A host with a plain QApplication and no settings store calls init().
static int bareHost(int argc, char *argv[])
{
    QApplication app(argc, argv);
    TestWorkDir work;
    MainWindow *w = init(nullptr);
    std::printf("%s, %d windows\n", w ? "window" : "null", int(QApplication::topLevelWidgets().size()));
    delete w;
    return 0;
}

int main(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--bare-host") == 0)
            return bareHost(argc, argv);
    }
    VORANTIX_TEST_RUN(TestInit)
}

#include "tst_init.moc"
