#ifndef VORANTIX_BINLOGREADER_H
#define VORANTIX_BINLOGREADER_H

#include <QString>

#include <vector>

class QIODevice;

// A binary log of the ЖН48 system: a bare stream of 16-bit words, row after row of
// `countParams` values, after `bytesOffset` bytes that are skipped. The device is
// read in blocks of a few MB, so files past 2 GB read the same; every column gets
// exactly its number of samples reserved, after the plan of them is held against
// the memory the process can be given (files/samplebudget).
class BinLogReader
{
public:
    struct Options
    {
        qint64 bytesOffset = 0;
        int countParams = 30;
        bool tms = true;      // "TMS": high byte first; otherwise ("INTEL") low byte first
        bool isSigned = true; // two's complement words, else 0..65535
        // The main window draws what is read (every column a graph of its own
        // points), and the memory plan counts those points too; the converter does not.
        bool drawn = false;
        // What the log the window shows gives back once this one is in: the plan of
        // a drawn read counts it as room for the graphs (files/samplebudget).
        qint64 loadedLogBytes = 0;
    };

    struct Result
    {
        QString error; // empty on success
        // One column per value of a row; an incomplete last row is filled with 0.
        std::vector<std::vector<double>> columns;
    };

    // The device is open for reading and can seek.
    static Result read(QIODevice &device, const Options &options);
};

#endif
