#ifndef VORANTIX_INTERACTIVEPROGRESS_H
#define VORANTIX_INTERACTIVEPROGRESS_H

#include "files/exportsink.h"

class QProgressDialog;

// The progress of an interactive export: the file layer's cancel flag is polled and
// cleared once per row, and each new percentage goes to the dialog (none in batch mode).
ExportProgress interactiveProgress(bool &cancelRequested, QProgressDialog *dialog);

#endif
