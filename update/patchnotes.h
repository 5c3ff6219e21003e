#ifndef VORANTIX_PATCHNOTES_H
#define VORANTIX_PATCHNOTES_H

#include <QString>

// What the update question and the update history window lay out of the change
// notes at most, so that no notes file inside the fetch's bound can hold up the
// window that shows it: the toolkit lays out a long unbroken word, a long run of
// combining marks and a great many lines in far more time than their size says.
constexpr int shownNotesLimit = 256 * 1024; // characters
constexpr int shownNotesLines = 16384;      // ended by "\n", U+2028 or U+2029
constexpr int shownNotesWord = 4096;        // characters in a row without a space or tab
constexpr int shownNotesMarks = 16;         // combining marks in a row

// The notes as they are when they keep within every bound above. Else their start
// up to the first bound passed, followed by the line "… (список изменений
// сокращён)": at most shownNotesLines lines; a word or a run of marks ends where its
// bound is passed; past shownNotesLimit characters the cut follows the last whole
// line where that keeps at least half of them. A character is never split.
QString limitShownNotes(const QString &notes);

// The change notes of the builds newer than the running one. The notes file is
// cut at every "## " (also inside "### "); the piece before the first cut is
// ignored and every later piece is one build's section, newest first. Sections
// are collected, each after three line breaks, until the one whose heading (its
// first line) names "build <runningVersion>" as a whole token; the collected text
// is limited as limitShownNotes says, and the file is read no further than the
// limit needs. Empty when the file has no section or the first section is the
// running build's.
QString collectPatchNotes(const QString &notes, const QString &runningVersion);

// True when the heading names "build <version>" with that exact version: "build
// 1.1.3" is not found in "build 1.1.34" nor in "build 1.1.3.1".
bool headingNamesBuild(const QString &heading, const QString &version);

#endif
