#ifndef VORANTIX_PANELFILEDIALOG_H
#define VORANTIX_PANELFILEDIALOG_H

#include <QString>
#include <QStringList>

// What the oscilloscope panel's file dialog gave: the files, the index of the chosen
// filter (as logFilterIndex counts it) and the names the user typed that are no
// file (not found, or a folder).
struct PanelFileChoice
{
    QStringList files;
    QStringList refused;
    int filterIndex = 0;
};

// The panel's modal open dialog without parent for several oscillogram files: the
// nine entries of the Open dialog with their own texts; the LeCroy entry also lists
// the ".txt" and ".csv" files that the oscilloscopes save.
//
// Qt's own dialog takes, of the names typed into its name box, only those its
// current filter lists as soon as one of them is listed, and drops the others
// without a word. Every name typed is therefore taken here: the files in the order
// typed, the names that are no file in `refused`. Cancel gives no files.
PanelFileChoice choosePanelFiles(const QString &caption);

#endif
