/*
 * Gives every input of a run a distinct output name, and words the note for inputs whose name had
 * to change. outputNames reserves each input's complete base name first, then appends _2, _3... to
 * the later duplicates. renamedOutputNote spells both names as full output file names through
 * conversionTarget.
 */
#include "converter/outputnames.h"

#include "converter/processfile.h"

#include <QFileInfo>
#include <QSet>
#include <QVector>

namespace {

// On Windows and macOS the key is case-folded, so "Run.dat" and "run.csv" clash; elsewhere the
// name itself is the key.
QString nameKey(const QString &name)
{
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    return name.toCaseFolded();
#else
    return name;
#endif
}

} // namespace

QStringList outputNames(const QStringList &inputs)
{
    QStringList names;
    QSet<QString> taken;
    QVector<int> clashing;
    // Every usual name is reserved before any clashing input gets one of its own, so
    // that a new name never takes the output of a later input.
    for (int i = 0; i < inputs.size(); ++i) {
        names.append(QFileInfo(inputs[i]).completeBaseName());
        const QString key = nameKey(names.last());
        if (taken.contains(key))
            clashing.append(i);
        else
            taken.insert(key);
    }
    for (int i : qAsConst(clashing)) {
        // Example: inputs a/x.dat, b/x.dat and c/x_2.dat reserve x and x_2 first, so for b the
        // candidate x_2 is taken and b becomes x_3.
        for (int n = 2;; ++n) {
            const QString candidate = names[i] + QLatin1Char('_') + QString::number(n);
            if (!taken.contains(nameKey(candidate))) {
                taken.insert(nameKey(candidate));
                names[i] = candidate;
                break;
            }
        }
    }
    return names;
}

QString renamedOutputNote(const QString &input, const QString &outputName, const QString &preName,
                          const QString &postName)
{
    const QString usualName = QFileInfo(input).completeBaseName();
    if (outputName == usualName)
        return QString();
    const auto fileName = [&](const QString &name) {
        return QFileInfo(conversionTarget(QString(), preName, name, postName)).fileName() + QStringLiteral(".csd");
    };
    return QStringLiteral("Файл %1 записан как %2: имя %3 занято другим входным файлом.")
        .arg(input, fileName(outputName), fileName(usualName));
}
