#include "update/patchnotes.h"

#include <QRegularExpression>
#include <QStringRef>

namespace {

// "build <version>" as a whole token.
QRegularExpression buildMarker(const QString &version)
{
    return QRegularExpression(QStringLiteral("(?<![\\w.])build ") + QRegularExpression::escape(version)
                                  + QStringLiteral("(?![\\w]|\\.\\w)"),
                              QRegularExpression::UseUnicodePropertiesOption);
}

// The plain text "build <version>" comes first: the expression only decides
// between the headings that hold it.
bool namesBuild(const QStringRef &heading, const QString &token, const QRegularExpression &marker)
{
    return heading.contains(token) && marker.match(heading).hasMatch();
}

} // namespace

QString limitShownNotes(const QString &notes)
{
    // One forward pass over what can be shown; cut is the count of characters kept,
    // -1 while every bound holds.
    const int size = notes.size();
    const int scanned = qMin(size, shownNotesLimit);
    int cut = -1, lines = 0, word = 0, marks = 0, afterLastLine = 0;
    for (int i = 0; i < scanned && cut < 0; ++i) {
        const QChar c = notes.at(i);
        uint code = c.unicode();
        if (code == '\n' || code == 0x2028 || code == 0x2029) {
            afterLastLine = i + 1;
            word = marks = 0;
            if (++lines == shownNotesLines && i + 1 < size)
                cut = i + 1;
            continue;
        }
        if (c.isHighSurrogate() && i + 1 < size && notes.at(i + 1).isLowSurrogate())
            code = QChar::surrogateToUcs4(c, notes.at(i + 1));
        // Only the plain blanks: a no-break space joins a word.
        if (code == ' ' || code == '\t') {
            word = marks = 0;
        } else if (++word > shownNotesWord) {
            cut = i;
        } else if (!QChar::isMark(code)) {
            marks = 0;
        } else if (++marks > shownNotesMarks) {
            cut = i;
        }
        if (cut < 0 && code > 0xffff)
            ++i; // the low half of the pair
    }
    if (cut < 0) {
        if (size <= shownNotesLimit)
            return notes;
        cut = afterLastLine >= shownNotesLimit / 2 ? afterLastLine : shownNotesLimit;
        if (notes.at(cut - 1).isHighSurrogate())
            --cut; // never half a character
    }
    QString shown = notes.left(cut);
    if (!shown.endsWith(QLatin1Char('\n')))
        shown += QLatin1Char('\n');
    shown += QStringLiteral("… (список изменений сокращён)");
    return shown;
}

bool headingNamesBuild(const QString &heading, const QString &version)
{
    return namesBuild(QStringRef(&heading), QStringLiteral("build ") + version, buildMarker(version));
}

QString collectPatchNotes(const QString &notes, const QString &runningVersion)
{
    const QString cut = QStringLiteral("## ");
    // Compiled once for the whole file: once per section, a file of a million
    // sections took minutes.
    const QString token = QStringLiteral("build ") + runningVersion;
    const QRegularExpression marker = buildMarker(runningVersion);
    QString collected;
    int start = notes.indexOf(cut);
    // What lies past the limit is cut away anyway: the scan stops there.
    while (start >= 0 && collected.size() <= shownNotesLimit) {
        start += cut.size();
        const int next = notes.indexOf(cut, start);
        const QStringRef section = notes.midRef(start, next < 0 ? -1 : next - start);
        const int lineEnd = section.indexOf(QLatin1Char('\n'));
        if (namesBuild(lineEnd < 0 ? section : section.left(lineEnd), token, marker))
            break;
        collected += QStringLiteral("\n\n\n");
        const int room = shownNotesLimit + 1 - collected.size();
        if (room > 0)
            collected += section.left(room);
        start = next;
    }
    return limitShownNotes(collected);
}
