#ifndef VORANTIX_NOTESMARKUP_H
#define VORANTIX_NOTESMARKUP_H

#include <QString>

// How much markup the change notes may hold for the toolkit's rich-text parser to
// take them: it spends time on every element by the number of elements open
// around it, so that ten thousand lists inside one another took it 17 s.
constexpr int shownNotesTags = 16384;  // tags and comments
constexpr int shownNotesNesting = 16;  // elements open inside one another
// The parser matches every rule of a style sheet against every element: 9,000 rules
// over 7,000 paragraphs took it 7 s.
constexpr int shownNotesStyleSheets = 1024; // characters inside <style> elements

// True when the markup keeps within the bounds above, counted in one forward pass
// as the parser would open and close its elements: an element left open counts
// until its end tag, or until the next of its kind where the parser ends it by
// itself (a list item, a paragraph, a table row or cell, a term or its description).
bool markupWithinBounds(const QString &markup);

#endif
