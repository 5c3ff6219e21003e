// LeCroy channel merge: FileOperations::mergeLecroy wraps the widget-free
// core of files/lecroymerger with the file layer's progress dialog. Like the other
// long loops, the merge polls the cancel flag once per row: a Cancel clears the flag, discards the
// partial output and returns LecroyMerger::Cancelled (252).
#include "files/fileoperations.h"

#include "files/interactiveprogress.h"
#include "files/lecroymerger.h"

#include <QProgressDialog>

#include <memory>

int FileOperations::mergeLecroy(const QStringList &inputs, QString &outputPath, QString *failure)
{
    std::unique_ptr<QProgressDialog> dialog;
    ProgressPoll progress = interactiveProgress(cancelRequested, dialog);
    LecroyMerger::Hooks hooks;
    hooks.started = [this, &dialog](const QString &label) { dialog.reset(createProgressDialog(label)); };
    hooks.progress = &progress;
    hooks.inputFile = inputFile;
    hooks.failure = failure;
    return LecroyMerger::merge(inputs, outputPath, hooks);
}
