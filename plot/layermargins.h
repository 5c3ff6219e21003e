#ifndef VORANTIX_LAYERMARGINS_H
#define VORANTIX_LAYERMARGINS_H

#include <QObject>

class QCPAxisRect;
class QCPMarginGroup;
class QCustomPlot;

// All layers of the plot share one left and one right margin, so their time axes
// stay aligned. The margins are at least 50 px and grow to hold the widest tick
// label of any layer's value axes and half of the time labels at either end,
// which stand centred on their ticks.
class LayerMargins : public QObject
{
    Q_OBJECT
public:
    explicit LayerMargins(QCustomPlot *plot);

    // Lets a new layer share the margins.
    void add(QCPAxisRect *layer);
    // A layer taken out of the plot no longer widens the others.
    void remove(QCPAxisRect *layer);

    // Sizes the margins for the time labels as they are laid out; runs after every
    // layout of the plot, and lays it out once more when the margins change.
    void fitTimeLabels();

    static constexpr int least = 50;

private:
    QCustomPlot *plot;
    QCPMarginGroup *group;
};

#endif
