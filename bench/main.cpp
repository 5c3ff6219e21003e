/*
 * Entry point of the bench executable and home of the case registry. Each BenchCase constructor
 * appends itself to one static list. main forces the offscreen platform unless one is set, builds
 * the App with its Settings and moves into a scratch directory. It then runs the case named by the
 * first argument with the remaining ones, or else every case whose name does not start with
 * "child".
 */
#include "benchregistry.h"
#include "residentmemory.h"

#include "data/app.h"
#include "data/settings.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QDir>

#include <cstdio>

BenchCase::BenchCase(const char *caseName, const char *caseTitle, Run caseRun)
    : name(QString::fromLatin1(caseName)), title(QString::fromUtf8(caseTitle)), run(std::move(caseRun))
{
    // Runs during static initialisation of each case's file, before main.
    benchCases().push_back(this);
}

std::vector<BenchCase *> &benchCases()
{
    // A function-local static exists on first call, so registration works whatever order the case
    // files are initialised in.
    static std::vector<BenchCase *> cases;
    return cases;
}

qint64 peakResidentBytes()
{
    return ResidentMemory::peak();
}

qint64 residentBytes()
{
    return ResidentMemory::now();
}

// Set in main before any case runs; benchExecutable returns an empty string before that.
static QString executablePath;

QString benchExecutable()
{
    return executablePath;
}

// Usage: vorantix_bench [case ...]   (no case: every case in turn)
//        vorantix_bench <case> <args...>  (a case may take its own arguments)
int main(int argc, char *argv[])
{
    // Must precede the App constructor, which is where Qt picks the platform plugin.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    App app(argc, argv);
    app.settings = new Settings(&app);
    executablePath = QCoreApplication::applicationFilePath();
    // Settings written by readers go to a scratch folder, not the caller's.
    QTemporaryDir scratch;
    // scratch is removed when main returns; until then, relative paths resolve inside it.
    QDir::setCurrent(scratch.path());

    // mid(1) drops the program path.
    QStringList args = QCoreApplication::arguments().mid(1);
    if (!args.isEmpty()) {
        for (BenchCase *c : benchCases()) {
            if (c->name == args.first())
                return c->run(args.mid(1));
        }
        // "all" is not a case name; it falls through to the full run below, as no arguments do.
        if (args.first() != QLatin1String("all")) {
            std::fprintf(stderr, "unknown case %s; cases:", qPrintable(args.first()));
            for (BenchCase *c : benchCases())
                std::fprintf(stderr, " %s", qPrintable(c->name));
            std::fprintf(stderr, "\n");
            return 2;
        }
    }
    int rc = 0;
    for (BenchCase *c : benchCases()) {
        // Child entry points are meant for subprocesses started by other cases, so they are
        // skipped in a full run.
        if (c->name.startsWith(QLatin1String("child")))
            continue;
        std::printf("== %s ==\n", qPrintable(c->title));
        std::fflush(stdout);
        // OR keeps any failure: codes 1 and 2 give 3, and only all zeros give 0.
        rc |= c->run(QStringList());
    }
    return rc;
}
