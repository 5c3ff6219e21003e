/*
 * Reads a change log as a text log: the options take the delimiter and key settings of this
 * FileOperations and, only when a dialog is given, its axis and absent-value choices, then
 * readTextLogFile does the reading.
 */
#include "files/fileoperations.h"

#include "files/advopensettingsdlg.h"
#include "files/textlogopen.h"
#include "files/textlogreader.h"

#include <QFile>

QString FileOperations::readChangeLog(QFile &file, const QString &format, AdvOpenSettingsDlg *dialog)
{
    TextLogOptions options;
    options.logType = TextLogOptions::LogType::Change;
    options.delimiter = textDelimiter;
    options.keysInSeconds = textKeysInSeconds;
    if (dialog) {
        options.generatedAxis = dialog->needCoreAxis();
        options.absentMark = TextLogOptions::absentMarkOf(dialog->getAbsentMode());
        options.absentValue = dialog->getAbsentValue();
        options.absentSymbol = dialog->getAbsentSymbol();
    }
    return readTextLogFile(*this, file, format, options);
}
