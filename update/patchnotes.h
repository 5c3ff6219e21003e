#ifndef VORANTIX_PATCHNOTES_H
#define VORANTIX_PATCHNOTES_H

#include <QString>

// The change notes of the builds newer than the running one. The notes file is
// cut at every "## " (also inside "### "); the piece before the first cut is
// ignored and every later piece is one build's section, newest first. Sections
// are collected, each after three line breaks, until the one whose heading (its
// first line) names "build <runningVersion>" as a whole token. Empty when the file
// has no section or the first section is the running build's.
QString collectPatchNotes(const QString &notes, const QString &runningVersion);

// True when the heading names "build <version>" with that exact version: "build
// 1.1.3" is not found in "build 1.1.34" nor in "build 1.1.3.1".
bool headingNamesBuild(const QString &heading, const QString &version);

#endif
