#ifndef VORANTIX_PARAMFACTORY_H
#define VORANTIX_PARAMFACTORY_H

#include <QString>
#include <QVector>

#include <initializer_list>

class LogParam;

// Builds parameters the way a reader would: samples appended, range over all of them.
namespace ParamFactory {

LogParam *make(const QString &name, const QVector<double> &samples, double keyStep = 1.0, double keyOffset = 0.0);

// One parameter per sample list, named "P1", "P2", ...; the caller owns the list's entries.
QVector<LogParam *> makeList(std::initializer_list<QVector<double>> columns, double keyStep = 1.0,
                             double keyOffset = 0.0);

// A heap list as FileOperations and DataModel::setParameters take it.
QVector<LogParam *> *makeHeapList(std::initializer_list<QVector<double>> columns, double keyStep = 1.0,
                                  double keyOffset = 0.0);

} // namespace ParamFactory

#endif
