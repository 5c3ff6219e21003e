#include "update/noteslayout.h"

#include <QFontMetricsF>
#include <QHash>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <cmath>

namespace {

// What a line takes of a font: its height and its widest character.
struct FontExtent {
    qreal line = 0;
    qreal advance = 0;
    bool bounded = true;
};

class Extents
{
public:
    // Down, everything stacks. Across, the edges of all frames and cells and the
    // words that must stand side by side in tables add up, as for the deepest
    // chain of them; of the paragraphs only the widest counts.
    qreal down = 0;
    qreal across = 0;
    qreal widestBlock = 0;
    bool bounded = true;

    // A fixed length adds its pixels; a percentage above the whole is refused.
    void addLength(const QTextLength &length, qreal *to)
    {
        if (length.type() == QTextLength::FixedLength)
            *to += std::fabs(length.rawValue());
        else if (length.type() == QTextLength::PercentageLength && std::fabs(length.rawValue()) > 100)
            bounded = false;
    }

    FontExtent font(const QTextCharFormat &format, int index)
    {
        const auto known = fonts.constFind(index);
        if (known != fonts.constEnd())
            return *known;
        // The document's formats hold their fonts resolved against its default
        // font, the size steps of headings and <font size> included.
        const QFont font = format.font();
        FontExtent extent;
        fontKeys.insert(font.key());
        extent.bounded = font.pointSizeF() <= shownNotesFontSize && font.pixelSize() <= shownNotesFontSize
            && fontKeys.size() <= shownNotesFonts;
        if (!extent.bounded)
            return extent;
        const QFontMetricsF metrics(font);
        qreal spacing = 0;
        qreal scale = 1;
        if (format.hasProperty(QTextFormat::FontLetterSpacing)) {
            if (format.fontLetterSpacingType() == QFont::AbsoluteSpacing)
                spacing += std::fabs(format.fontLetterSpacing());
            else
                scale = qMax<qreal>(1, std::fabs(format.fontLetterSpacing()) / 100);
        }
        if (format.hasProperty(QTextFormat::FontWordSpacing))
            spacing += std::fabs(format.fontWordSpacing());
        extent.line = metrics.lineSpacing();
        extent.advance = metrics.maxWidth() * scale + spacing;
        extent.bounded = extent.bounded && extent.advance <= shownNotesAdvance;
        fonts.insert(index, extent);
        return extent;
    }

private:
    QHash<int, FontExtent> fonts;
    QSet<QString> fontKeys;
};

qreal lineHeight(const QTextBlockFormat &format, qreal tallest)
{
    const qreal value = std::fabs(format.lineHeight());
    switch (format.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight:
        return tallest * qMax<qreal>(value, 100) / 100;
    case QTextBlockFormat::FixedHeight:
    case QTextBlockFormat::MinimumHeight:
        return qMax(tallest, value);
    case QTextBlockFormat::LineDistanceHeight:
        return tallest + value;
    default:
        return tallest;
    }
}

// The longest run of characters without a break of the given kind.
int longestRun(const QString &text, bool wordsBreak)
{
    int longest = 0, run = 0;
    for (const QChar c : text) {
        const bool breaks = c == QChar::LineSeparator || c == QChar::ParagraphSeparator
            || (wordsBreak && (c == QLatin1Char(' ') || c == QLatin1Char('\t')));
        run = breaks ? 0 : run + 1;
        longest = qMax(longest, run);
    }
    return longest;
}

void addBlocks(const QTextDocument &document, Extents *extents)
{
    for (QTextBlock block = document.begin(); block.isValid() && extents->bounded; block = block.next()) {
        const QTextBlockFormat format = block.blockFormat();
        FontExtent widest = extents->font(block.charFormat(), block.charFormatIndex());
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const FontExtent font = extents->font(fragment.charFormat(), fragment.charFormatIndex());
            widest.line = qMax(widest.line, font.line);
            widest.advance = qMax(widest.advance, font.advance);
            widest.bounded = widest.bounded && font.bounded;
        }
        const QTextList *list = block.textList();
        // A list's indent is its depth among the lists around it.
        const int depth = qMax(list ? list->format().indent() : 0, format.indent());
        if (!widest.bounded || depth > shownNotesListDepth) {
            extents->bounded = false;
            return;
        }
        extents->down += std::fabs(format.topMargin()) + std::fabs(format.bottomMargin())
            + qMax(1, block.length()) * lineHeight(format, widest.line);
        qreal across = std::fabs(format.leftMargin()) + std::fabs(format.rightMargin())
            + std::fabs(format.textIndent()) + depth * document.indentWidth();
        if (format.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth))
            extents->addLength(format.lengthProperty(QTextFormat::BlockTrailingHorizontalRulerWidth), &across);
        // What cannot wrap stands on one line: a paragraph that must not wrap, and
        // in a table the longest word of each cell, side by side with its row.
        if (format.nonBreakableLines()) {
            const int line = longestRun(block.text(), false);
            if (line > shownNotesUnbrokenLine)
                extents->bounded = false;
            across += line * widest.advance;
        } else if (QTextCursor(block).currentTable()) {
            extents->across += longestRun(block.text(), true) * widest.advance;
        }
        extents->widestBlock = qMax(extents->widestBlock, across);
    }
}

void addFrameEdges(const QTextFrameFormat &format, Extents *extents)
{
    const qreal edges = 2 * (std::fabs(format.border()) + std::fabs(format.padding()));
    extents->down += std::fabs(format.topMargin()) + std::fabs(format.bottomMargin()) + edges;
    extents->across += std::fabs(format.leftMargin()) + std::fabs(format.rightMargin()) + edges;
    extents->addLength(format.width(), &extents->across);
    extents->addLength(format.height(), &extents->down);
}

void addTable(const QTextTable &table, Extents *extents)
{
    const QTextTableFormat format = table.format();
    const qreal around = 2 * std::fabs(format.cellPadding()) + std::fabs(format.cellSpacing())
        + 2 * std::fabs(format.border());
    extents->down += (table.rows() + 1) * around;
    extents->across += (table.columns() + 1) * around;
    for (const QTextLength &width : format.columnWidthConstraints())
        extents->addLength(width, &extents->across);
    for (int row = 0; row < table.rows(); ++row) {
        for (int column = 0; column < table.columns(); ++column) {
            const QTextTableCellFormat cell = table.cellAt(row, column).format().toTableCellFormat();
            extents->down += std::fabs(cell.topPadding()) + std::fabs(cell.bottomPadding())
                + std::fabs(cell.doubleProperty(QTextFormat::TableCellTopBorder))
                + std::fabs(cell.doubleProperty(QTextFormat::TableCellBottomBorder));
            extents->across += std::fabs(cell.leftPadding()) + std::fabs(cell.rightPadding())
                + std::fabs(cell.doubleProperty(QTextFormat::TableCellLeftBorder))
                + std::fabs(cell.doubleProperty(QTextFormat::TableCellRightBorder));
        }
    }
}

// Tables inside one another (tableDepth around this frame) and all their cells.
void addFrames(const QTextFrame &frame, int tableDepth, int *cells, Extents *extents)
{
    for (const QTextFrame *child : frame.childFrames()) {
        if (!extents->bounded)
            return;
        addFrameEdges(child->frameFormat(), extents);
        int depth = tableDepth;
        if (const auto *table = qobject_cast<const QTextTable *>(child)) {
            *cells += table->rows() * table->columns();
            if (++depth > shownNotesTableDepth || *cells > shownNotesCells) {
                extents->bounded = false;
                return;
            }
            addTable(*table, extents);
        }
        addFrames(*child, depth, cells, extents);
    }
}

} // namespace

bool layoutWithinBounds(const QTextDocument &document)
{
    Extents extents;
    int cells = 0;
    addFrameEdges(document.rootFrame()->frameFormat(), &extents);
    // The frames first: they bound the cells that the blocks' pass looks into.
    addFrames(*document.rootFrame(), 0, &cells, &extents);
    if (extents.bounded)
        addBlocks(document, &extents);
    return extents.bounded && extents.down < shownNotesExtent
        && extents.across + extents.widestBlock < shownNotesExtent;
}
