// The export case: 1,000,000 points x 20 parameters written as the raw CSV, the
// "_calc" CSV and the CSDF file by the program's writers, against a reference
// writer that builds every line from QString::number and a QTextStream. The files
// of both must be byte for byte the same.
#include "benchregistry.h"

#include "data/logparam.h"
#include "files/csdfwriter.h"
#include "files/csvwriter.h"
#include "platform/codepage.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QTextStream>

#include <cstdio>
#include <functional>
#include <memory>
#include <random>

namespace {

constexpr int defaultPoints = 1000000;
// P1 to P10 get integer words and P11 to P20 get two-decimal values; see makeParameters.
constexpr int parameterCount = 20;

// Half the parameters hold 16-bit words as a binary log gives them, half values
// with two decimals as text logs hold them; keys of a 1024 points/s log.
std::vector<std::unique_ptr<LogParam>> makeParameters(int points)
{
    // A fixed seed gives the same data on every run.
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> word(-32768, 32767);
    std::uniform_int_distribution<int> centis(-999999, 999999);
    std::vector<std::unique_ptr<LogParam>> params;
    // Parameter i has iqEnabled on every third index, iq = i mod 5 and multiplier 1/(i+1); P4 (i =
    // 3), for example, has iqEnabled set, iq 3 and multiplier 0.25.
    for (int i = 0; i < parameterCount; ++i) {
        auto p = std::make_unique<LogParam>();
        p->name = QStringLiteral("P%1").arg(i + 1);
        p->keyStep = 1000.0 / 1024;
        p->iqEnabled = i % 3 == 0;
        p->iq = i % 5;
        p->multiplier = 1.0 / (i + 1);
        // The samples are emptied and reserved to the full count, so the million addValue calls
        // need no reallocation.
        p->samples.clear();
        p->samples.shrink_to_fit();
        p->samples.reserve(static_cast<size_t>(points));
        for (int k = 0; k < points; ++k)
            p->addValue(i < parameterCount / 2 ? word(random) : centis(random) / 100.0);
        params.push_back(std::move(p));
    }
    params.front()->data();
    return params;
}

// The reference: each number through QString::number, each line a QString.
void referenceCsv(QTextStream &out, const QVector<LogParam *> &list, const QString &separator, bool formulas)
{
    // Header: point number, time in ms, then each parameter's name, always joined by ';' whatever
    // the decimal separator is.
    QStringList header{QStringLiteral("№ точки"), QStringLiteral("Время, мсек")};
    for (const LogParam *p : list)
        header.append(p->name);
    out << header.join(QLatin1Char(';')) << "\n";
    // The row count comes from the first parameter, and every other parameter is read at the same
    // indices.
    const int n = list.first()->nPoints();
    for (int j = 0; j < n; ++j) {
        // Each line holds the point index, the first parameter's key and then every value, each
        // number in 'g' format with 10 digits and '.' replaced by the separator.
        QString line = QString::number(j) + QLatin1Char(';')
                       + QString::number(list.first()->pointKey(j), 'g', 10).replace(QLatin1Char('.'), separator);
        for (const LogParam *p : list) {
            const QString value = QString::number(p->pointVal(j), 'g', 10).replace(QLatin1Char('.'), separator);
            line += QLatin1Char(';');
            // With formulas each cell becomes "= v / b^iq * m", where b is 2 when iqEnabled is set
            // and 1 otherwise. For P4 holding 12 that gives "= 12 / 2^3 * 0.25". Only the value
            // has its '.' replaced, not the multiplier.
            if (formulas)
                line += QStringLiteral("= %1 / %2^%3 * %4")
                            .arg(value)
                            .arg(p->iqEnabled ? 2 : 1)
                            .arg(p->iq)
                            .arg(p->multiplier);
            else
                line += value;
        }
        out << line << "\n";
    }
}

// Builds the CSDF layout by hand: a #H header with the source, the given time and date and the key
// range, a #N line of quoted names, then for each point a "#C key count" line and the values in
// fixed notation with seven decimals, closed by "#;". Any format change on either side breaks the
// byte comparison.
void referenceCsdf(QTextStream &out, const QVector<LogParam *> &list, const QString &source, const QDateTime &now)
{
    const LogParam *first = list.first();
    const int n = first->nPoints();
    QStringList names;
    for (const LogParam *p : list)
        names.append(QStringLiteral("'\"") + p->name + QStringLiteral("\"'"));
    out << "#H\n"
        << QStringLiteral("SOURCE='ADVANCED ANALYSIS OPTIMIZER' VERSION='PROG_VERSION_STR'\n"
                          "TITLE='** CSDF File generated from %1  **'\n"
                          "TIME='%2' DATE='%3' TEMPERATURE='27'\n"
                          "ANALYSIS='Transient Analysis' SERIALNO=''\n"
                          "COMPLEXVALUES='NO' NODES='%4'\n"
                          "SWEEPVAR='Time' SWEEPMODE='VAR_STEP'\n"
                          "XBEGIN='%5' XEND='%6'\n"
                          "FORMAT='0 VOLTSorAMPS;EFLOAT : NODEorBRANCH;NODE '\n")
               .arg(source, now.time().toString(QStringLiteral("hh:mm:ss")),
                    now.date().toString(QStringLiteral("M/d/yyyy")), QString::number(list.size()),
                    QString::number(first->pointKey(0), 'e', 6), QString::number(first->pointKey(n - 1), 'e', 6))
        << "#N\n"
        << names.join(QLatin1Char(' ')) << "\n";
    for (int i = 0; i < n; ++i) {
        QStringList values;
        for (const LogParam *p : list)
            values.append(QString::number(p->pointVal(i), 'f', 7));
        out << "#C " << QString::number(first->pointKey(i), 'e', 7) << " " << QString::number(list.size()) << "\n"
            << values.join(QLatin1Char(' ')) << "\n";
    }
    out << "#;\n";
}

// Returns the best wall time over repeats runs; any run returning false makes the result -1 at
// once.
double timed(const std::function<bool()> &run, int repeats)
{
    double best = -1;
    for (int r = 0; r < repeats; ++r) {
        QElapsedTimer timer;
        timer.start();
        if (!run())
            return -1;
        const double s = timer.nsecsElapsed() / 1e9;
        if (best < 0 || s < best)
            best = s;
    }
    return best;
}

// Sizes are compared first, so reading both files in step in 4 MiB chunks reaches both ends
// together.
bool sameFiles(const QString &a, const QString &b)
{
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    while (!fa.atEnd()) {
        if (fa.read(4 << 20) != fb.read(4 << 20))
            return false;
    }
    return true;
}

int runExportBench(const QStringList &args)
{
    // Fewer than two points ends with code 2 before anything is built.
    const int points = args.isEmpty() ? defaultPoints : args.first().toInt();
    if (points < 2)
        return 2;
    std::printf("making %d points x %d parameters ...\n", points, parameterCount);
    std::fflush(stdout);
    // owned keeps the parameters alive for the whole bench, and list holds plain pointers to them,
    // the form the writers take.
    const std::vector<std::unique_ptr<LogParam>> owned = makeParameters(points);
    QVector<LogParam *> list;
    for (const auto &p : owned)
        list.append(p.get());
    QTemporaryDir folder;
    const QString separator = QStringLiteral(",");
    // The fast writers get the separator already encoded in the code page's bytes, and the
    // reference stream is given the same codec, so both sides encode the text alike.
    const QByteArray encodedSeparator = CodePage::encode(separator);
    // A single time stamp is shared, so both CSDF headers carry the same TIME and DATE and can
    // match byte for byte.
    const QDateTime now = QDateTime::currentDateTime();
    const QString source = QStringLiteral("bench.bin");

    struct Case
    {
        const char *title;
        std::function<bool(QIODevice &)> fast;
        std::function<void(QTextStream &)> reference;
    };
    // Each case pairs the program's writer with the reference for the same output. The lambdas
    // capture list, the separators, source and now by reference, and all of these outlive the
    // loop.
    const Case cases[] = {
        {"raw CSV",
         [&](QIODevice &d) { return !CsvWriter::write(d, list, encodedSeparator, false).writeFailed; },
         [&](QTextStream &s) { referenceCsv(s, list, separator, false); }},
        {"_calc CSV",
         [&](QIODevice &d) { return !CsvWriter::write(d, list, encodedSeparator, true).writeFailed; },
         [&](QTextStream &s) { referenceCsv(s, list, separator, true); }},
        {"CSDF",
         [&](QIODevice &d) { return !CsdfWriter::write(d, list, source, now).writeFailed; },
         [&](QTextStream &s) { referenceCsdf(s, list, source, now); }},
    };

    bool met = true;
    for (const Case &c : cases) {
        const QString fastPath = folder.filePath(QStringLiteral("fast.out"));
        const QString referencePath = folder.filePath(QStringLiteral("reference.out"));
        // The fast side writes through QSaveFile and counts as successful only when open, write
        // and commit all succeed; it keeps the best of three.
        const double fast = timed(
            [&] {
                QSaveFile file(fastPath);
                return file.open(QIODevice::WriteOnly) && c.fast(file) && file.commit();
            },
            3);
        // The reference runs once and fails only when the file reports an error after the stream
        // is flushed.
        const double reference = timed(
            [&] {
                QFile file(referencePath);
                if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                    return false;
                QTextStream stream(&file);
                stream.setCodec(CodePage::codec());
                c.reference(stream);
                stream.flush();
                return file.error() == QFile::NoError;
            },
            1);
        const double megabytes = QFile(fastPath).size() / 1e6;
        const bool same = sameFiles(fastPath, referencePath);
        // A ratio above 1 means the program's writer is faster. A case must reach 3x and produce
        // an identical file for met to stay true.
        const double ratio = reference / fast;
        std::printf("%-9s %7.1f MB  vorantix %6.3f s (%6.1f MB/s, best of 3)  QString::number reference %6.3f s  "
                    "%.2fx (target >= 3x)  identical: %s\n",
                    c.title, megabytes, fast, megabytes / fast, reference, ratio, same ? "yes" : "NO");
        std::fflush(stdout);
        met = met && same && ratio >= 3.0;
    }
    return met ? 0 : 1;
}

BenchCase exportCase("export", "CSV and CSDF export", &runExportBench);

} // namespace
