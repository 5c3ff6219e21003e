#ifndef VORANTIX_NOTESLAYOUT_H
#define VORANTIX_NOTESLAYOUT_H

#include <QtGlobal>

class QTextDocument;

// How much layout rich change notes may ask of the toolkit. A table inside a table
// multiplies the work of laying out its cells, so that twenty tables inside one
// another held the window up for 15 s; and the toolkit's layout never ends once
// the text runs past 8,388,607 pixels, down or across.
constexpr int shownNotesTableDepth = 2;      // tables inside one another
constexpr int shownNotesListDepth = 4;       // lists inside one another (or steps of indent)
constexpr int shownNotesCells = 4096;        // cells of all tables together
constexpr int shownNotesUnbrokenLine = 4096; // characters of a paragraph that must not wrap
constexpr qreal shownNotesFontSize = 200;    // points, or pixels
// Each font asks the system's font matching once: 7,000 families named by the
// notes took 1.4 s.
constexpr int shownNotesFonts = 256;         // fonts of different family, size or style
constexpr qreal shownNotesExtent = 6e6;      // pixels, see layoutWithinBounds
// The widest a character may be, spacing included: a line that must not wrap
// stays within the extent.
constexpr qreal shownNotesAdvance = shownNotesExtent / shownNotesUnbrokenLine;

// True when the document keeps within every bound above (a length given as a
// percentage, at most 100), and its extent stays
// below shownNotesExtent at any width of the window: down, with every character on
// a line of its own, each line as high as its tallest font (and line height) and
// with every margin, border and padding of its paragraphs, tables and cells added
// up; across, with all that must stand side by side (a paragraph that does not
// wrap, the longest word of every table cell) on one line, at the widest character
// of its font, again with every margin, border, padding and fixed width added.
bool layoutWithinBounds(const QTextDocument &document);

#endif
