#ifndef VORANTIX_SAMPLEBUDGET_H
#define VORANTIX_SAMPLEBUDGET_H

#include <QString>

// The memory a log read plans to hold, taken before it allocates its sample
// columns: every sample takes 8 bytes, every parameter its record, name and column
// besides. A file of few bytes can plan for far more than the machine has (a header
// of a million names over rows of two cells: the missing cells are filled), and
// Linux would grant it and kill the program later instead of refusing it.
//
// A log the main window opens is drawn as well: every parameter's graph holds its
// own points (a key and a value, 16 bytes, LogParam::data), twice the samples, and
// the open takes the reader's buffers and threads and the first replot besides. Its
// plan counts them, so that a log it accepts is read and drawn within the room it
// saw; the converter reads without drawing and plans for the samples alone.
class SampleBudget
{
public:
    enum class Use {
        Read, // the samples alone
        Drawn // the samples, the graphs' points and the open's working room
    };

    // What one parameter takes besides its samples, in bytes.
    static qint64 parameterBytes();
    // What one point of a drawn parameter's graph takes: its key and its value.
    static qint64 graphPointBytes();
    // The working room of an open that is drawn, beyond its samples and points.
    static qint64 drawnOpenBytes();

    SampleBudget(qint64 parameters, qint64 rows, Use use = Use::Read);

    // The plan of the same parameters over `rows` rows, against the same usable
    // memory: a read whose rows are not known beforehand (a pipe) checks it as they
    // arrive.
    SampleBudget forRows(qint64 rows) const;

    qint64 plannedBytes() const { return planned; }
    // What the machine can give (platform/machinememory); -1 when unknown.
    qint64 usableBytes() const { return usable; }
    // True when the plan fits, or when the machine's memory is unknown.
    bool fits() const;
    // The user's text for a plan that does not fit, naming its parameters and rows.
    QString refusal() const;

private:
    SampleBudget(qint64 parameters, qint64 rows, Use use, qint64 usable);

    qint64 parameters;
    qint64 rows;
    Use use;
    qint64 planned;
    qint64 usable;
};

#endif
