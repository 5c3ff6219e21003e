/*
 * Creates LogParam objects and writes and reads Settings from eight threads at once, then checks
 * that the shared colour counter and the settings stayed consistent. Each thread makes 400
 * parameters and counts any colour outside defaultGraphColours or any counter value outside 0..14.
 * On every 40th pass it also writes LastFile and Pwm and reads Pwm back.
 */
#include "data/logparam.h"
#include "data/settings.h"

#include "testcoreapp.h"
#include "testworkdir.h"

#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>
#include <vector>

// Converter tasks create parameters and write settings from several pool threads
// at once; the colour counter and the settings file must stay sound.
class TestConcurrency : public QObject
{
    Q_OBJECT
private slots:
    void parametersAndSettingsFromEightThreads();
};

void TestConcurrency::parametersAndSettingsFromEightThreads()
{
    TestWorkDir work;
    // Reset so that the counter's final value can be predicted.
    graphColourIndex = 0;
    constexpr int threads = 8;
    constexpr int perThread = 400;
    std::atomic<int> badColours{0};
    std::atomic<int> badReads{0};
    std::vector<std::unique_ptr<QThread>> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back(QThread::create([t, &badColours, &badReads] {
            Settings *settings = Settings::instance();
            for (int i = 0; i < perThread; ++i) {
                LogParam p;
                if (defaultGraphColours.indexOf(p.colour.name()) < 0)
                    ++badColours;
                const int index = graphColourIndex.load();
                if (index < 0 || index > 14)
                    ++badColours;
                if (i % 40 == 0) {
                    settings->setValue(Settings::LastFile, QStringLiteral("/logs/thread%1.csv").arg(t));
                    settings->setValue(Settings::Pwm, 100 + t);
                    const int pwm = settings->value(Settings::Pwm).toInt();
                    // Thread t writes 100 + t, so any read must fall in 100..107, whichever thread
                    // wrote last.
                    if (pwm < 100 || pwm >= 100 + threads)
                        ++badReads;
                }
            }
        }));
        workers.back()->start();
    }
    for (auto &w : workers)
        QVERIFY(w->wait(60000));
    QCOMPARE(badColours.load(), 0);
    QCOMPARE(badReads.load(), 0);
    // Every parameter took exactly one step of the counter.
    QCOMPARE(graphColourIndex.load(), (threads * perThread) % 15);
    const QString last = Settings::instance()->value(Settings::LastFile).toString();
    // LastFile must hold one thread's whole value.
    QVERIFY2(last.startsWith(QStringLiteral("/logs/thread")), qPrintable(last));
}

VORANTIX_CORE_TEST_MAIN(TestConcurrency)
#include "tst_concurrency.moc"
