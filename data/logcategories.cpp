/*
 * Defines the five logging categories declared in the header, each under its own "vorantix." name.
 */
#include "data/logcategories.h"

Q_LOGGING_CATEGORY(lcData, "vorantix.data")
Q_LOGGING_CATEGORY(lcFiles, "vorantix.files")
Q_LOGGING_CATEGORY(lcPlot, "vorantix.plot")
Q_LOGGING_CATEGORY(lcConverter, "vorantix.converter")
Q_LOGGING_CATEGORY(lcUpdate, "vorantix.update")
