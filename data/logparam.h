#ifndef VORANTIX_LOGPARAM_H
#define VORANTIX_LOGPARAM_H

#include <QColor>
#include <QDateTime>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVector>

struct ConfigEntry;
class QCPGraphData;
template <class DataType> class QCPDataContainer;
typedef QCPDataContainer<QCPGraphData> QCPGraphDataContainer;

#include <atomic>
#include <vector>

// The 15 default graph colours, used in order and again from the first after the last.
extern const QStringList defaultGraphColours;
// Next default colour to hand out; readers set it to 0 before they create a file's parameters.
extern std::atomic<int> graphColourIndex;

// One loaded parameter: a column of a text log, a word of a binary log row, or a channel.
class LogParam
{
public:
    LogParam();

    // Parameters are made in slabs of large pages (data/slabpool.h): a wide log has
    // millions of them.
    static void *operator new(size_t size);
    static void operator delete(void *param, size_t size);

    void addValue(double value);
    // Takes a reader's samples whole and sets the bookkeeping that goes with them:
    // the range over all of them (count, begin, end), no scan start, plot data out of
    // date. Every reader hands its columns over through this.
    void setSamples(std::vector<double> &&values);
    void appendTime(const QDateTime &stamp);

    void setRange(int begin, int end, int scan);
    void setScan(int scan);
    // Sets the key step from points per second, in the keys' own unit: 1000 / rate
    // for keys in milliseconds, 1 / rate for keys in seconds.
    void setPwmRate(int pointsPerSecond);
    // The points per second of the key step as a whole number, in the keys' own unit,
    // clamped to 0 .. INT_MAX; -1 when the step has no rate (zero, not finite).
    int shownPointsPerSecond() const;

    // Takes the presentation fields of a config row (not its layer) and marks the plot data.
    void applyConfig(const ConfigEntry &entry);

    void formatValue(double value, const QString &format);
    // The points to draw, rebuilt when dirty. Defined with the plot code, which alone
    // needs the plotting library; the container is made on the first call.
    QSharedPointer<QCPGraphDataContainer> data();

    double indexOfKey(double key) const;
    double startKey() const;
    double lastKey() const;
    int nPoints() const;
    int nSamples() const;
    double pointKey(int point) const;
    double pointVal(int point) const;
    QDateTime dateTimeAt(double position) const;

    // The colour the next new parameter takes; advances the shared counter in one step.
    static QColor takeDefaultColour();

    // The fields are ordered so that none leaves padding: a wide log holds millions
    // of parameters.
    QString name;
    QString dataType = QStringLiteral("Double");
    QString valueText;
    std::vector<double> samples;
    QVector<QDateTime> timeStamps;
    QSharedPointer<QCPGraphDataContainer> graphData;
    double multiplier = 1.0;
    double currentValue = 0;
    double keyOffset = 0;
    double keyStep = 1.0;
    QColor colour;
    int iq = 0;
    int axis = 0;
    int count = 0;
    int begin = 0;
    int end = 0;
    int scan = 0;
    int keysInMsec = 1;
    int layer = 0;
    bool enabled = true;
    bool altAxis = false;
    bool iqEnabled = false;
    bool isTimeColumn = false;
    bool dirty = true;

    void clampRange();

private:
    double positionKey(int position) const;
};

#endif
