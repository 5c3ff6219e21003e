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
// plan counts them and what each parameter costs in the window, so that a log it
// accepts is read and drawn within the room it saw; the converter reads without
// drawing and plans for the samples alone.
//
// The log the window shows gives its memory back once the new one is in: its
// samples when the table takes the new parameters, its points before the new graphs
// are made. A drawn open counts that as room for what it makes after the read (its
// points and window rows), never for the read itself.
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
    // What a drawn parameter costs in the window besides its points: its table row,
    // its graph with its pen and selection, its legend item and its tracer.
    static qint64 windowParameterBytes();
    // The working room of an open that is drawn of `samples` samples in all, beyond
    // its samples, points and window rows.
    static qint64 drawnOpenBytes(qint64 samples);
    // The most points one graph can hold: they are one Qt container, of at most
    // 2 GiB with its header.
    static qint64 graphPointLimit();

    // `givenBack`: what the log the window shows now gives back once this one is in
    // (0 for none); a plan of the samples alone does not count it.
    SampleBudget(qint64 parameters, qint64 rows, Use use = Use::Read, qint64 givenBack = 0);

    // The plan of the same parameters over `rows` rows, against the same usable
    // memory: a read whose rows are not known beforehand (a pipe) checks it as they
    // arrive.
    SampleBudget forRows(qint64 rows) const;

    qint64 plannedBytes() const { return planned; }
    // What the machine can give now (platform/machinememory); -1 when unknown.
    qint64 usableBytes() const { return usable; }
    // What the open can count on: the room now, and of what the loaded log gives
    // back, as much as the open makes after its read; -1 when unknown.
    qint64 availableBytes() const;
    // True when the plan fits, or when the machine's memory is unknown; never when
    // a drawn parameter has more points than a graph can hold.
    bool fits() const;
    // The user's text for a plan that does not fit, naming its parameters and rows.
    QString refusal() const;

private:
    SampleBudget(qint64 parameters, qint64 rows, Use use, qint64 givenBack, qint64 usable);

    bool tooLongToDraw() const;

    qint64 parameters;
    qint64 rows;
    Use use;
    qint64 planned;
    // What the open makes after its read: the graphs' points and window rows.
    qint64 afterRead;
    qint64 givenBack;
    qint64 usable;
};

#endif
