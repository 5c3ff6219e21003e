#include "update/patchnotes.h"

#include <QRegularExpression>

bool headingNamesBuild(const QString &heading, const QString &version)
{
    const QRegularExpression marker(QStringLiteral("(?<![\\w.])build ") + QRegularExpression::escape(version)
                                        + QStringLiteral("(?![\\w]|\\.\\w)"),
                                    QRegularExpression::UseUnicodePropertiesOption);
    return marker.match(heading).hasMatch();
}

QString collectPatchNotes(const QString &notes, const QString &runningVersion)
{
    const QString cut = QStringLiteral("## ");
    QString collected;
    int start = notes.indexOf(cut);
    while (start >= 0) {
        start += cut.size();
        const int next = notes.indexOf(cut, start);
        const QString section = notes.mid(start, next < 0 ? -1 : next - start);
        const int lineEnd = section.indexOf(QLatin1Char('\n'));
        const QString heading = lineEnd < 0 ? section : section.left(lineEnd);
        if (headingNamesBuild(heading, runningVersion))
            break;
        collected += QStringLiteral("\n\n\n") + section;
        start = next;
    }
    return collected;
}
