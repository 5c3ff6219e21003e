#ifndef VORANTIX_DECIMALSEPARATOR_H
#define VORANTIX_DECIMALSEPARATOR_H

#include <QString>

// The regional decimal separator of the saved data CSV: the system locale's
// decimal point, never empty.
QString regionalDecimalSeparator();

#endif
