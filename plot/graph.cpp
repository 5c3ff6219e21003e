/*
 * Overrides only the legend icon of a QCPGraph, drawing a fill band, a thick line and a scatter
 * symbol, each only when its style is set.
 */
#include "plot/graph.h"

Graph::Graph(QCPAxis *keyAxis, QCPAxis *valueAxis) : QCPGraph(keyAxis, valueAxis) {}

void Graph::drawLegendIcon(QCPPainter *painter, const QRectF &rect) const
{
    if (mBrush.style() != Qt::NoBrush) {
        applyFillAntialiasingHint(painter);
        // The band runs from the icon's middle down one third of its height: for a 12-pixel icon,
        // from row 6 to row 10.
        painter->fillRect(QRectF(rect.left(), rect.top() + rect.height() / 2.0, rect.width(), rect.height() / 3.0),
                          mBrush);
    }
    if (mLineStyle != lsNone) {
        applyDefaultAntialiasingHint(painter);
        // While selected with a decorator, the decorator's pen gives the selection colour;
        // otherwise the graph's own pen is used.
        QPen pen = selected() && mSelectionDecorator ? mSelectionDecorator->pen() : mPen;
        // A 1-pixel line of a dimmed graph is hard to tell apart in a crowded legend.
        pen.setWidthF(3);
        painter->setPen(pen);
        const double y = rect.top() + rect.height() * 0.5;
        // +5: dashed pens otherwise lose their last segment at the right edge.
        painter->drawLine(QLineF(rect.left(), y, rect.right() + 5, y));
    }
    if (!mScatterStyle.isNone()) {
        applyScattersAntialiasingHint(painter);
        const QSize pixmapSize = mScatterStyle.pixmap().size();
        // A pixmap symbol larger than the icon is shrunk to fit with its aspect ratio kept; a copy
        // is scaled, since the method is const.
        if (mScatterStyle.shape() == QCPScatterStyle::ssPixmap
            && (pixmapSize.width() > rect.width() || pixmapSize.height() > rect.height())) {
            QCPScatterStyle scaled(mScatterStyle);
            scaled.setPixmap(scaled.pixmap().scaled(rect.size().toSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
            scaled.applyTo(painter, mPen);
            scaled.drawShape(painter, rect.center());
        } else {
            mScatterStyle.applyTo(painter, mPen);
            mScatterStyle.drawShape(painter, rect.center());
        }
    }
}
