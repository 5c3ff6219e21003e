// Opening a wide log again and again in one sitting: the memory after the last list
// goes is what the first read left, whether the log is read by the reader core on one
// thread (as the converter's tasks read) or on every core, or through the file layer.
#include "data/logparam.h"
#include "files/fileoperations.h"
#include "files/progresspoll.h"
#include "files/textlogreader.h"

#include "residentmemory.h"
#include "scaninputs.h"
#include "testapp.h"
#include "testworkdir.h"

#include <QFile>
#include <QLoggingCategory>
#include <QtTest>

#include <functional>
#include <memory>

class TestReopenMemory : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void reopeningAWideLogGivesItsMemoryBack_data();
    void reopeningAWideLogGivesItsMemoryBack();

private:
    std::unique_ptr<TestWorkDir> work;
    QString path;
};

namespace {

constexpr int columns = 100000;
#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer unwinds the stack of every allocation; a few reads are enough
// for its checks, and the bound is not checked there (see below).
constexpr int reads = 3;
#else
constexpr int reads = 20;
#endif
// What the memory after the last close may exceed that after the first read by.
constexpr qint64 bound = qint64(16) << 20;

enum class Road { CoreOneThread, CoreEveryCore, FileOperationsOpen };

// Reads the log once and keeps its list until the next read or release().
class Reopener
{
public:
    Reopener(Road road, const QString &path)
        : road(road),
          path(path)
    {
        ops.batchMode = true;
    }

    bool read()
    {
        release();
        if (road == Road::FileOperationsOpen)
            return ops.open(path, 3) && ops.params->size() == columns;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        TextLogOptions options;
        options.threads = road == Road::CoreOneThread ? 1 : 0;
        TextLogReader reader(options);
        ProgressPoll progress([] { return false; }, [](int) {});
        quint32 counter = 0;
        TextLogReader::Result result = reader.read(file, nullptr, &progress, counter);
        if (result.status != TextLogReader::Status::Read || result.params.size() != columns)
            return false;
        held = std::move(result.params);
        return held.at(columns - 1)->nSamples() == 1;
    }

    void release()
    {
        ops.clearData();
        held.clear();
    }

private:
    Road road;
    QString path;
    FileOperations ops;
    ParamList held;
};

} // namespace

Q_DECLARE_METATYPE(Road)

void TestReopenMemory::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("vorantix.files.debug=false"));
    work = std::make_unique<TestWorkDir>();
    // One line of 100,000 values under no header, as a wide line is logged: the
    // names are generated.
    const QByteArray log = ScanInputs::wideLog(1, columns + 1);
    path = work->write(QStringLiteral("wide.csv"), log.mid(log.indexOf('\n') + 1));
}

void TestReopenMemory::reopeningAWideLogGivesItsMemoryBack_data()
{
    QTest::addColumn<Road>("road");
    QTest::newRow("core, one thread") << Road::CoreOneThread;
    QTest::newRow("core, every core") << Road::CoreEveryCore;
    QTest::newRow("FileOperations::open") << Road::FileOperationsOpen;
}

void TestReopenMemory::reopeningAWideLogGivesItsMemoryBack()
{
    QFETCH(Road, road);
    Reopener reopener(road, path);
    QVERIFY(reopener.read());
    const qint64 first = ResidentMemory::now();
    for (int i = 1; i < reads; ++i)
        QVERIFY2(reopener.read(), qPrintable(QStringLiteral("read %1").arg(i + 1)));
    const qint64 last = ResidentMemory::now();
    reopener.release();
    const qint64 closed = ResidentMemory::now();
    qInfo("resident memory: %.1f MB after the first read, %.1f MB after read %d, %.1f MB after the last close",
          first / 1e6, last / 1e6, reads, closed / 1e6);
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps freed blocks in its quarantine and bypasses the pool:
    // its resident memory says nothing of the program's. The reads still run, for
    // its checks of leaks and of use after free.
    QSKIP("AddressSanitizer holds freed memory back; the bound is checked in the normal build");
#endif
    QVERIFY(first > 0);
    QVERIFY2(closed <= first + bound,
             qPrintable(QStringLiteral("%1 MB after the last close against %2 MB after the first read")
                            .arg(closed / 1e6, 0, 'f', 1)
                            .arg(first / 1e6, 0, 'f', 1)));
}

VORANTIX_TEST_MAIN(TestReopenMemory)

#include "tst_reopenmemory.moc"
