#ifndef VORANTIX_CONFIGENTRY_H
#define VORANTIX_CONFIGENTRY_H

#include <QColor>
#include <QString>

// One row of a config or view file, applied to the loaded parameters by position.
struct ConfigEntry
{
    bool enabled = true;
    QString name;
    QColor colour = QColor(Qt::black);
    bool iqEnabled = true;
    int iq = 0;
    double multiplier = 1.0;
    bool altAxis = false;
    int layer = 0;
    QString dataType = QStringLiteral("Double");
};

#endif
