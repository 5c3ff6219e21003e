#ifndef VORANTIX_RUNINPUTS_H
#define VORANTIX_RUNINPUTS_H

#include <QString>
#include <QStringList>
#include <QVector>

// What a run's tasks need of one panel, copied on the GUI thread when Start is
// accepted: the tasks never look at a widget.
struct KitInputs
{
    QStringList files;
    int fileType = 0;
    int channelCount = 4;
    // The texts of the first channelCount name boxes; an empty text keeps the
    // reader's name.
    QStringList names;
    // The name of each file's output, in file order (see outputNames); the merge run
    // names its outputs after the first panel's files and fills only that panel's.
    QStringList outputNames;
};

// Everything a run reads, taken once at Start.
struct RunInputs
{
    QVector<KitInputs> kits;
    QString resultDir;
    QString preName;
    QString postName;
};

#endif
