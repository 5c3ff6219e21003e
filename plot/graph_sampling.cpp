#include "plot/graph.h"

#include <QThread>
#include <QtConcurrent>

#include <limits>

namespace {

// Below this many points one thread is quicker than handing out the work.
constexpr int parallelThreshold = 400000;

struct Chunk
{
    QCPGraphDataContainer::const_iterator first;
    QCPGraphDataContainer::const_iterator last; // one past the chunk
    QVector<QCPGraphData> out;
};

} // namespace

void Graph::getOptimizedLineData(QVector<QCPGraphData> *lineData, const QCPGraphDataContainer::const_iterator &begin,
                                 const QCPGraphDataContainer::const_iterator &end) const
{
    QCPAxis *keyAxis = mKeyAxis.data();
    const int dataCount = int(end - begin);
    const int threads = qMin(QThread::idealThreadCount(), 8);
    if (!lineData || !keyAxis || !mValueAxis || !mAdaptiveSampling || keyAxis->scaleType() != QCPAxis::stLinear
        || dataCount < parallelThreshold || threads < 2) {
        QCPGraph::getOptimizedLineData(lineData, begin, end);
        return;
    }
    const double keyPixelSpan = qAbs(keyAxis->coordToPixel(begin->key) - keyAxis->coordToPixel((end - 1)->key));
    if (!(2 * keyPixelSpan + 2 < double(std::numeric_limits<int>::max())) || dataCount < int(2 * keyPixelSpan + 2)) {
        // Fewer than two points per pixel: the points go over one to one.
        QCPGraph::getOptimizedLineData(lineData, begin, end);
        return;
    }

    // A pixel column of the key axis as an interval of keys: [start, start + epsilon).
    const int reversedFactor = keyAxis->pixelOrientation();
    const int reversedRound = reversedFactor == -1 ? 1 : 0;
    auto intervalStart = [&](double key) {
        return keyAxis->pixelToCoord(int(keyAxis->coordToPixel(key) + reversedRound));
    };
    const double firstStart = intervalStart(begin->key);
    const double epsilon =
        qAbs(firstStart - keyAxis->pixelToCoord(keyAxis->coordToPixel(firstStart) + 1.0 * reversedFactor));

    // Cut the points into chunks at the start of a pixel column, so every column
    // lies whole in one chunk and each chunk samples on its own.
    QVector<Chunk> chunks;
    auto from = begin;
    for (int t = 1; t < threads; ++t) {
        auto cut = begin + int(qint64(dataCount) * t / threads);
        if (cut <= from)
            continue;
        const double start = intervalStart((cut - 1)->key);
        while (cut != end && cut->key < start + epsilon)
            ++cut;
        if (cut == end)
            break;
        chunks.append({from, cut, {}});
        from = cut;
    }
    chunks.append({from, end, {}});

    auto sample = [&](Chunk &chunk) {
        QVector<QCPGraphData> &out = chunk.out;
        out.reserve(int(4 * keyPixelSpan / chunks.size()) + 16);
        auto it = chunk.first;
        double minValue = it->value;
        double maxValue = it->value;
        auto intervalFirst = it;
        double currentStart = intervalStart(it->key);
        // The first chunk starts as a lone sampling run would; later ones know the point before them.
        double lastIntervalEnd = chunk.first == begin ? currentStart : (chunk.first - 1)->key;
        int intervalCount = 1;
        auto closeInterval = [&](const QCPGraphDataContainer::const_iterator &next) {
            if (intervalCount >= 2) {
                // Several points in one pixel column: first value, minimum, maximum, last value.
                if (lastIntervalEnd < currentStart - epsilon)
                    out.append(QCPGraphData(currentStart + epsilon * 0.2, intervalFirst->value));
                out.append(QCPGraphData(currentStart + epsilon * 0.25, minValue));
                out.append(QCPGraphData(currentStart + epsilon * 0.75, maxValue));
                if (next != end && next->key > currentStart + epsilon * 2)
                    out.append(QCPGraphData(currentStart + epsilon * 0.8, (next - 1)->value));
            } else {
                out.append(QCPGraphData(intervalFirst->key, intervalFirst->value));
            }
        };
        for (++it; it != chunk.last; ++it) {
            if (it->key < currentStart + epsilon) {
                if (it->value < minValue)
                    minValue = it->value;
                else if (it->value > maxValue)
                    maxValue = it->value;
                ++intervalCount;
                continue;
            }
            closeInterval(it);
            lastIntervalEnd = (it - 1)->key;
            minValue = maxValue = it->value;
            intervalFirst = it;
            currentStart = intervalStart(it->key);
            intervalCount = 1;
        }
        closeInterval(chunk.last);
    };
    QtConcurrent::blockingMap(chunks, sample);

    int total = 0;
    for (const Chunk &chunk : qAsConst(chunks))
        total += chunk.out.size();
    lineData->reserve(lineData->size() + total);
    for (const Chunk &chunk : qAsConst(chunks))
        lineData->append(chunk.out);
}
