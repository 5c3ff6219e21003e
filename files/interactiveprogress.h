#ifndef VORANTIX_INTERACTIVEPROGRESS_H
#define VORANTIX_INTERACTIVEPROGRESS_H

#include "files/progresspoll.h"

#include <memory>

class QProgressDialog;

// The poll of an interactive long operation: the file layer's cancel flag is polled
// and cleared once per unit of work, and each new percentage goes to the dialog the
// holder has at that moment (none in batch mode, or before the operation created it).
ProgressPoll interactiveProgress(bool &cancelRequested, const std::unique_ptr<QProgressDialog> &dialog);

#endif
