#ifndef VORANTIX_LOGCATEGORIES_H
#define VORANTIX_LOGCATEGORIES_H

#include <QLoggingCategory>

// The debug output of the program, by concern. Every category is on by default;
// users switch them with QT_LOGGING_RULES, for example
//   QT_LOGGING_RULES="vorantix.files.debug=false;vorantix.update.debug=true"
// Write lines as qCDebug(lcFiles) << "Header:" << header; the texts stay as they are.
Q_DECLARE_LOGGING_CATEGORY(lcData)      // "vorantix.data": settings store, table model
Q_DECLARE_LOGGING_CATEGORY(lcFiles)     // "vorantix.files": readers, writers, merge
Q_DECLARE_LOGGING_CATEGORY(lcPlot)      // "vorantix.plot": main window, graphs, checksums
Q_DECLARE_LOGGING_CATEGORY(lcConverter) // "vorantix.converter": the batch converter
Q_DECLARE_LOGGING_CATEGORY(lcUpdate)    // "vorantix.update": update check, download, self-update

#endif
