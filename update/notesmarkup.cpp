/*
 * Scans change-notes markup cheaply, before the toolkit parses it, and refuses notes that would
 * ask too much: too many tags and comments, too much style-sheet text, or elements nested too
 * deep. It hops from '<' to '<' and keeps a stack of open element names, closing elements the way
 * an HTML parser does implicitly. endingsOf says which open elements a new tag ends,
 * endOpenElements pops them, and a closing tag pops back to its innermost match. Void and
 * self-closed elements never enter the stack.
 */
#include "update/notesmarkup.h"

#include <QStringList>
#include <QVector>

namespace {

// Only ASCII letters and digits count. A '<' followed by a space, '?' or a non-Latin letter is
// therefore text, not a tag.
bool isNameCharacter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
        || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

// Elements that never hold anything.
bool isVoid(const QString &name)
{
    static const QStringList names = {QStringLiteral("br"),   QStringLiteral("hr"),   QStringLiteral("img"),
                                      QStringLiteral("meta"), QStringLiteral("link"), QStringLiteral("input"),
                                      QStringLiteral("col"),  QStringLiteral("area"), QStringLiteral("base"),
                                      QStringLiteral("param"), QStringLiteral("wbr")};
    return names.contains(name);
}

// Which open element a new element ends by itself: the last open one of the given
// names, unless an element of the bounding names is open inside it.
struct Ending {
    // siblings are what the new element closes; bounds stop the search. A new li inside ul inside
    // li leaves the outer li open, because the ul lies between them.
    QStringList siblings;
    QStringList bounds;
};

// A block element ends an open paragraph; a list item, a table row or cell, a
// term or its description ends the last of its kind in the same list or table.
QVector<Ending> endingsOf(const QString &name)
{
    static const QStringList blocks = {
        QStringLiteral("p"),  QStringLiteral("div"), QStringLiteral("ul"), QStringLiteral("ol"),
        QStringLiteral("dl"), QStringLiteral("li"),  QStringLiteral("dt"), QStringLiteral("dd"),
        QStringLiteral("table"), QStringLiteral("pre"), QStringLiteral("blockquote"), QStringLiteral("center"),
        QStringLiteral("address"), QStringLiteral("h1"), QStringLiteral("h2"), QStringLiteral("h3"),
        QStringLiteral("h4"), QStringLiteral("h5"), QStringLiteral("h6")};
    static const QStringList containers = {
        QStringLiteral("li"), QStringLiteral("dt"), QStringLiteral("dd"), QStringLiteral("td"),
        QStringLiteral("th"), QStringLiteral("div"), QStringLiteral("blockquote"), QStringLiteral("table"),
        QStringLiteral("ul"), QStringLiteral("ol"), QStringLiteral("dl"), QStringLiteral("center")};
    QVector<Ending> endings;
    // li, dt and dd are blocks too, so they get this paragraph ending as well as their own below.
    if (blocks.contains(name))
        endings.append({{QStringLiteral("p")}, containers});
    if (name == QLatin1String("li"))
        endings.append({{QStringLiteral("li")}, {QStringLiteral("ul"), QStringLiteral("ol"), QStringLiteral("table")}});
    else if (name == QLatin1String("dt") || name == QLatin1String("dd"))
        endings.append({{QStringLiteral("dt"), QStringLiteral("dd")}, {QStringLiteral("dl"), QStringLiteral("table")}});
    else if (name == QLatin1String("td") || name == QLatin1String("th"))
        endings.append({{QStringLiteral("td"), QStringLiteral("th")}, {QStringLiteral("tr"), QStringLiteral("table")}});
    else if (name == QLatin1String("tr"))
        endings.append({{QStringLiteral("tr")},
                        {QStringLiteral("table"), QStringLiteral("thead"), QStringLiteral("tbody"),
                         QStringLiteral("tfoot")}});
    else if (name == QLatin1String("thead") || name == QLatin1String("tbody") || name == QLatin1String("tfoot"))
        endings.append({{QStringLiteral("thead"), QStringLiteral("tbody"), QStringLiteral("tfoot")},
                        {QStringLiteral("table")}});
    return endings;
}

void endOpenElements(QVector<QString> *open, const QString &name)
{
    for (const Ending &ending : endingsOf(name)) {
        // The search runs from the innermost element outward. With [ul, li, p] open and a new li,
        // the paragraph ending pops p, giving [ul, li]. The li ending then pops li, leaving [ul],
        // and the caller pushes the new li.
        for (int k = open->size() - 1; k >= 0; --k) {
            if (ending.siblings.contains(open->at(k))) {
                // resize drops the match and everything opened inside it.
                open->resize(k);
                break;
            }
            if (ending.bounds.contains(open->at(k)))
                break;
        }
    }
}

// The end of the tag that starts at from (its '>', quoted values skipped), or -1.
int tagEnd(const QString &text, int from)
{
    // A null quote means no quoted value is open. In <a title="x>y"> the tag ends at the final
    // '>'.
    QChar quote;
    for (int i = from; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('>')) {
            return i;
        }
    }
    // A tag whose '>' never comes, or whose quote never closes, has no end.
    return -1;
}

} // namespace

bool markupWithinBounds(const QString &markup)
{
    QVector<QString> open;
    int tags = 0;
    int styleSheets = 0;
    const int size = markup.size();
    int i = markup.indexOf(QLatin1Char('<'));
    while (i >= 0 && i + 1 < size) {
        const QChar next = markup.at(i + 1);
        const bool closing = next == QLatin1Char('/');
        int end = i + 1;
        if (next == QLatin1Char('!')) {
            // A comment ends at "-->"; any other "<!" form ends at the next '>'. Adding 2 moves
            // end onto the '>' of "-->". Both kinds count as tags.
            const bool comment = markup.midRef(i, 4) == QLatin1String("<!--");
            end = comment ? markup.indexOf(QLatin1String("-->"), i + 4) : markup.indexOf(QLatin1Char('>'), i);
            if (end >= 0 && comment)
                end += 2;
            if (++tags > shownNotesTags)
                return false;
        } else if (isNameCharacter(next) || (closing && i + 2 < size && isNameCharacter(markup.at(i + 2)))) {
            int nameEnd = i + (closing ? 2 : 1);
            while (nameEnd < size && isNameCharacter(markup.at(nameEnd)))
                ++nameEnd;
            const int start = i + (closing ? 2 : 1);
            // The name is lowercased, so <P> and </p> match.
            const QString name = markup.mid(start, nameEnd - start).toLower();
            end = tagEnd(markup, nameEnd);
            if (++tags > shownNotesTags)
                return false;
            if (!closing && name == QLatin1String("style") && end >= 0) {
                // A style sheet is text up to its end tag, not markup.
                const int sheetEnd = markup.indexOf(QLatin1String("</style"), end + 1, Qt::CaseInsensitive);
                // Text from after the '>' up to "</style" is summed over all style elements:
                // "<style>abc</style>" adds 3. With no end tag, the rest of the text counts.
                styleSheets += (sheetEnd < 0 ? size : sheetEnd) - (end + 1);
                if (styleSheets > shownNotesStyleSheets)
                    return false;
                if (sheetEnd < 0)
                    break;
                // Resuming at "</style" lets the end tag be counted and handled like any closing
                // tag.
                i = sheetEnd;
                continue;
            }
            if (closing) {
                // A closing tag with no open match is ignored.
                const int at = open.lastIndexOf(name);
                if (at >= 0)
                    open.resize(at);
            } else if (!isVoid(name) && (end < 0 || markup.at(end - 1) != QLatin1Char('/'))) {
                endOpenElements(&open, name);
                open.append(name);
                if (open.size() > shownNotesNesting)
                    return false;
            }
        }
        // An unended tag or comment runs to the end of the text.
        if (end < 0)
            break;
        // The scan resumes after the '>', so a '<' inside attribute values is never taken for a
        // tag.
        i = markup.indexOf(QLatin1Char('<'), end + 1);
    }
    // The whole text stayed within every count.
    return true;
}
