#ifndef VORANTIX_OUTPUTNAMES_H
#define VORANTIX_OUTPUTNAMES_H

#include <QString>
#include <QStringList>

// The names of the outputs of a run's inputs, in input order: each input's complete
// base name, unless an earlier input of the run already gives that output; then the
// name followed by "_2", "_3"..., the first that no input of the run gives. So no
// two tasks ever write one file, and an input that clashes with none keeps its name.
// Names that differ only in case clash where the file system ignores case.
QStringList outputNames(const QStringList &inputs);

// The end-of-run note for an input whose output has the name `outputName` instead
// of its usual one; empty when it has its usual name.
QString renamedOutputNote(const QString &input, const QString &outputName, const QString &preName,
                          const QString &postName);

#endif
