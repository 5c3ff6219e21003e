#ifndef VORANTIX_TICKPRECISION_H
#define VORANTIX_TICKPRECISION_H

class QCPAxis;

// Gives the axis's tick labels as many significant digits as its range needs for
// neighbouring labels to differ: a capture of a few nanoseconds at -1.5 ms would
// otherwise read "-0.001504" at every tick. Never fewer than QCustomPlot's 6,
// never more than a double holds.
void fitTickPrecision(QCPAxis *axis);

// Keeps the precision fitted whenever the axis's range changes.
void followTickPrecision(QCPAxis *axis);

// Decimals of the cursor's key label: two, or as many as the key step needs for
// neighbouring points to read apart (an oscillogram's keys are seconds, 10 us
// apart). Never more than 15 significant digits at the largest key's size, nor
// more than 15 decimals; a zero or non-finite step keeps two.
int keyLabelDecimals(double keyStep, double largestKey);

#endif
