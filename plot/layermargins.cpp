#include "plot/layermargins.h"

#include <qcustomplot.h>

#include <algorithm>

namespace {

// The widths of the widest labels at the left and right ends of a time axis, as
// laid out for its current range.
void measureEnds(QCPAxis *axis, int *left, int *right)
{
    if (!axis->visible() || !axis->tickLabels())
        return;
    const QVector<QString> labels = axis->tickVectorLabels();
    if (labels.isEmpty())
        return;
    const QFontMetrics metrics(axis->tickLabelFont());
    // Plain text is at least as wide as the raised exponent QCustomPlot draws for it.
    const int first = metrics.boundingRect(labels.first()).width() + 2;
    const int last = metrics.boundingRect(labels.last()).width() + 2;
    const bool reversed = axis->rangeReversed();
    *left = std::max(*left, reversed ? last : first);
    *right = std::max(*right, reversed ? first : last);
}

} // namespace

LayerMargins::LayerMargins(QCustomPlot *plot) : QObject(plot), plot(plot), group(new QCPMarginGroup(plot))
{
    connect(plot, &QCustomPlot::afterLayout, this, &LayerMargins::fitTimeLabels);
}

void LayerMargins::add(QCPAxisRect *layer)
{
    // Left and right follow the value axes' labels; top and bottom stay at 0.
    layer->setAutoMargins(QCP::msLeft | QCP::msRight);
    layer->setMargins(QMargins(least, 0, least, 0));
    layer->setMinimumMargins(QMargins(least, 0, least, 0));
    layer->setMarginGroup(QCP::msLeft | QCP::msRight, group);
}

void LayerMargins::remove(QCPAxisRect *layer)
{
    layer->setMarginGroup(QCP::msLeft | QCP::msRight, nullptr);
}

void LayerMargins::fitTimeLabels()
{
    int left = 0;
    int right = 0;
    const QList<QCPAxisRect *> layers = plot->axisRects();
    for (QCPAxisRect *layer : layers) {
        for (QCPAxis *axis : layer->axes(QCPAxis::atTop | QCPAxis::atBottom))
            measureEnds(axis, &left, &right);
    }
    // Every layer gets the same least margins: a margin group takes the largest of
    // its layers' own margins, then each layer applies its least one on top.
    const QMargins least(std::max(LayerMargins::least, (left + 1) / 2), 0,
                         std::max(LayerMargins::least, (right + 1) / 2), 0);
    bool changed = false;
    for (QCPAxisRect *layer : layers) {
        if (layer->minimumMargins() != least) {
            layer->setMinimumMargins(least);
            changed = true;
        }
    }
    // The ticks follow the range alone, so one more pass settles the layout.
    if (changed) {
        QCPLayoutGrid *layout = plot->plotLayout();
        layout->update(QCPLayoutElement::upPreparation);
        layout->update(QCPLayoutElement::upMargins);
        layout->update(QCPLayoutElement::upLayout);
    }
}
