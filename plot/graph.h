#ifndef VORANTIX_GRAPH_H
#define VORANTIX_GRAPH_H

#include <qcustomplot.h>

// The graph of one parameter. It draws like any QCPGraph; only its legend symbol
// differs: a thick line, in the selection colour while part of the graph is selected,
// so the legend shows at a glance which graphs are highlighted.
class Graph : public QCPGraph
{
public:
    Graph(QCPAxis *keyAxis, QCPAxis *valueAxis);

protected:
    void drawLegendIcon(QCPPainter *painter, const QRectF &rect) const override;
    // The same adaptive sampling as QCPGraph's, run on several threads for long
    // graphs: a replot of millions of points is bound by the walk over the data.
    void getOptimizedLineData(QVector<QCPGraphData> *lineData, const QCPGraphDataContainer::const_iterator &begin,
                              const QCPGraphDataContainer::const_iterator &end) const override;
};

#endif
