#ifndef VORANTIX_SAMPLEBUDGET_H
#define VORANTIX_SAMPLEBUDGET_H

#include <QString>

// The memory a log read plans to hold, taken before it allocates its sample
// columns: every sample takes 8 bytes, every parameter its record, name and column
// besides. A file of few bytes can plan for far more than the machine has (a header
// of a million names over rows of two cells: the missing cells are filled), and
// Linux would grant it and kill the program later instead of refusing it.
class SampleBudget
{
public:
    // What one parameter takes besides its samples, in bytes.
    static qint64 parameterBytes();

    SampleBudget(qint64 parameters, qint64 rows);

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
    SampleBudget(qint64 parameters, qint64 rows, qint64 usable);

    qint64 parameters;
    qint64 rows;
    qint64 planned;
    qint64 usable;
};

#endif
