#include "files/opendispatch.h"

#include "files/textlogreader.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>

namespace OpenDispatch {

namespace {

// The automatic entry's rule for the suffix, in any letter case: the file dialog
// matches its patterns regardless of case and lists Tektronix's "TEK00000.CSV" under
// "*.csv", so what it offers is opened.
int indexForSuffix(const QString &suffix)
{
    const QString lower = suffix.toLower();
    if (lower == QLatin1String("bin"))
        return BinaryLog;
    if (lower == QLatin1String("csv"))
        return TextLog;
    if (lower == QLatin1String("dat"))
        return LeCroyCapture;
    return -1;
}

} // namespace

Scope scopeOf(QIODevice &device)
{
    const bool opened = !device.isOpen();
    if (opened && !device.open(QIODevice::ReadOnly))
        return Scope::None;
    Scope scope = Scope::None;
    if (!device.isSequential() && device.seek(0)) {
        bool lecroyTitle = false;
        switch (TextLogReader::scopeOf(device, &lecroyTitle)) {
        case TextLogOptions::ScopeLayout::LeCroy:
            scope = Scope::LeCroy;
            break;
        case TextLogOptions::ScopeLayout::Tek:
            scope = Scope::Tek;
            break;
        case TextLogOptions::ScopeLayout::None:
            if (lecroyTitle)
                scope = Scope::LeCroyTitle;
            break;
        }
    }
    if (opened)
        device.close();
    else if (!device.isSequential())
        device.seek(0);
    return scope;
}

int readIndex(int filterIndex, const QString &suffix, QIODevice &device)
{
    if (filterIndex < Automatic || filterIndex == BinaryLog || filterIndex > TekCapture)
        return filterIndex;
    const int bySuffix = filterIndex == Automatic ? indexForSuffix(suffix) : filterIndex;
    // A binary log is never looked at as text.
    if (bySuffix == BinaryLog)
        return bySuffix;
    switch (scopeOf(device)) {
    case Scope::LeCroy:
        return LeCroyCapture;
    case Scope::LeCroyTitle:
        // Under the automatic and the oscilloscope entries the title alone makes an
        // export, which its rules then read or refuse, as it always did there; under
        // the CSV entries it may be a plain log's first cell.
        if (filterIndex == Automatic || filterIndex == TekCapture)
            return LeCroyCapture;
        break;
    case Scope::Tek:
        return TekCapture;
    case Scope::None:
        break;
    }
    return bySuffix;
}

int readIndex(int filterIndex, const QString &path)
{
    QFile file(path);
    return readIndex(filterIndex, QFileInfo(path).suffix(), file);
}

} // namespace OpenDispatch
